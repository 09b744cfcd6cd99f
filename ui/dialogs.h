// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog the window shows goes through this interface, so each handler can run
// headless with scripted answers. QtDialogs is the real one.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qsomend {

enum class MessageIcon { Information, Exclamation, Error };

struct Message {
  QString caption;
  MessageIcon icon = MessageIcon::Information;
  QString text;
  QString details;  // behind "Show Details..." when not empty
  QString action;   // a second button beside OK ("Review changes...") when not empty
};

struct InputRequest {
  QString caption;
  QString prompt;
  QString initialText;
  int maxLength = 255;
};

struct SaveFileRequest {
  QString caption;
  QStringList filters;  // "Caption (patterns)", the first one selected
  QString fileName;     // proposed
  QString suffix;       // added to a name typed without one
};

struct OpenFileRequest {
  QStringList filters;  // "Caption (patterns)", in the order offered
  int filterIndex = 0;  // 0-based choice selected when the dialog opens
  QString fileName;     // shown when the dialog opens; empty: none picked yet
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with one OK button, and the message's action button when it has one: true
  // when that closed the box.
  virtual bool ShowMessage(QWidget* parent, const Message& message) = 0;
  // The edited text after OK; the initial text after Cancel or closing the box.
  virtual QString InputBox(QWidget* parent, const InputRequest& request) = 0;
  // One file, which need not exist; nullopt after Cancel.
  virtual std::optional<QString> OpenFile(QWidget* parent, const OpenFileRequest& request) = 0;
  // A name to save under, asking before an existing file is replaced; nullopt after Cancel.
  virtual std::optional<QString> SaveFile(QWidget* parent, const SaveFileRequest& request) = 0;
};

}  // namespace qsomend
