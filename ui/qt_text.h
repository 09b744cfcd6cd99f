// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour's UTF-8 texts and file-system paths as Qt's strings, and back.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace qsomend {

[[nodiscard]] inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
[[nodiscard]] inline std::string ToUtf8(const QString& text) {
  return text.toStdString();
}

// A path as the file system takes it, from the name a dialog or a drop gives.
[[nodiscard]] inline std::string ToPath(const QString& name) {
  return QFile::encodeName(name).toStdString();
}
[[nodiscard]] inline QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace qsomend
