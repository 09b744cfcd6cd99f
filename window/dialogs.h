// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog the window shows goes through this interface, so each handler can run headless
// with scripted answers. Each face has its real one (QtDialogs on Linux).
//
// Texts are UTF-8; paths are the bytes the file system takes. A dialog is modal and owned by the
// face's active window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qsomend {

enum class MessageIcon { Information, Exclamation, Error };

struct Message {
  std::string caption;
  MessageIcon icon = MessageIcon::Information;
  std::string text;     // line breaks as "\n"
  std::string details;  // behind "Show Details..." when not empty
  std::string action;   // a second button beside OK ("Review changes...") when not empty
};

struct InputRequest {
  std::string caption;
  std::string prompt;
  std::string initialText;
  int maxLength = 255;
};

// One choice of a file dialog: what it shows ("ADIF files (*.ADI)") and the names it lists
// ("*.ADI"; "*" lists every file). Names match without regard to case.
struct FileFilter {
  std::string caption;
  std::string patterns;  // separated by spaces
};

struct OpenFileRequest {
  std::vector<FileFilter> filters;  // in the order offered
  int filterIndex = 0;              // 0-based choice selected when the dialog opens
  std::string fileName;             // shown when the dialog opens; empty: none picked yet
};

struct SaveFileRequest {
  std::string caption;
  std::vector<FileFilter> filters;  // the first one selected
  std::string fileName;             // proposed
  std::string suffix;               // added to a name typed without one
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A box with one OK button, and the message's action button when it has one: true when that
  // closed the box. OK is the default button and Escape's.
  virtual bool ShowMessage(const Message& message) = 0;
  // The edited text after OK; the initial text after Cancel or closing the box.
  virtual std::string InputBox(const InputRequest& request) = 0;
  // One file, which need not exist; nullopt after Cancel.
  virtual std::optional<std::string> OpenFile(const OpenFileRequest& request) = 0;
  // A name to save under, asking before an existing file is replaced; nullopt after Cancel.
  virtual std::optional<std::string> SaveFile(const SaveFileRequest& request) = 0;
};

}  // namespace qsomend
