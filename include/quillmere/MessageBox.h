// SPDX-License-Identifier: MIT
//
// The information message of the item lookup's warnings.
//
// The component shows the user one thing only: a modal message with an
// information icon, a single OK button and the platform's default title,
// which blocks the calling thread until the user closes it. How that is
// shown belongs to the host: on Windows it is the system message box; a
// terminal program shows it on its terminal and waits for Enter; a program
// without either gets the text on standard error and goes on. Tests install
// a recorder.
#pragma once

#include <functional>

#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

using MessageBoxHandler = std::function<void(const Text& message)>;

// Installs the process-wide way of showing a message; an empty handler
// restores the platform's own.
QUILLMERE_API void setMessageBoxHandler(MessageBoxHandler handler);

// Shows the message and returns once the user has closed it.
QUILLMERE_API void ShowInformationMessage(const Text& message);

}  // namespace quillmere
