// QuillmereRecordMessages: the one export for tests.
//
// The item lookup's warnings block in the system message box until a user
// presses OK. A test program that loads the DLL (the same module COM loads)
// hands this export a function that records each message instead, and
// checks the warning's text with no display and no user; a null function
// brings the system message box back. Nothing else of the component is
// reachable this way.
#include <windows.h>

#include "quillmere/MessageBox.h"

using MessageRecorder = void(WINAPI*)(const wchar_t* message);

extern "C" void WINAPI QuillmereRecordMessages(MessageRecorder recorder) {
  if (!recorder) {
    quillmere::setMessageBoxHandler({});
    return;
  }
  quillmere::setMessageBoxHandler([recorder](const quillmere::Text& message) {
    recorder(reinterpret_cast<const wchar_t*>(message.c_str()));
  });
}
