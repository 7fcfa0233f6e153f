#include "support/CommaLocale.h"

#include <clocale>
#include <cstdlib>

namespace quillmere::test {

CommaLocale::CommaLocale() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  previous_ = current ? current : "C";
  if (const char* locpath = std::getenv("LOCPATH")) previousLocpath_ = locpath;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      active_ = true;
      return;
    }
  }
  const std::string made = (dir_.path() / "de_DE.UTF-8").string();
  const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return;
  setenv("LOCPATH", dir_.path().c_str(), 1);
  active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_NUMERIC, previous_.c_str());
  if (previousLocpath_) setenv("LOCPATH", previousLocpath_->c_str(), 1);
  else unsetenv("LOCPATH");
}

}  // namespace quillmere::test
