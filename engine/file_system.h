// The seam between the engine and the disk. The real implementation is a thin layer over
// POSIX; tests substitute one that fails any chosen step. Every failure throws Error with
// the text the user is shown (see IoErrorText).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qsomend {

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills up to size bytes; 0 only at the end of the file.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Flushes to the disk and closes; a file not closed is abandoned by its destructor.
  virtual void Close() = 0;
  // Closes without waiting for the disk, for a file that can be made again from its source:
  // a converted log. The system still writes it out before a rename over an older file.
  virtual void CloseUnsynced() { Close(); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True for an existing file that is not a folder.
  [[nodiscard]] virtual bool IsFile(const std::string& path) = 0;
  [[nodiscard]] virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
  // Creates a new, unique file in the folder of nearPath and returns it with its path, so that
  // a finished result can replace nearPath in one rename.
  [[nodiscard]] virtual std::unique_ptr<OutputFile> CreateTemporary(const std::string& nearPath,
                                                                    std::string& tempPath) = 0;
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Best effort: used only to clean up after a failure.
  virtual void Remove(const std::string& path) noexcept = 0;
  // Creates the folder and its parents when missing.
  virtual void MakeFolders(const std::string& path) = 0;
};

[[nodiscard]] FileSystem& RealFileSystem();

// The message for a failed file operation with the system's error code.
[[nodiscard]] std::string IoErrorText(int errorCode);

// Folder part of a path, without its trailing separator; "." when the path has none.
[[nodiscard]] std::string FolderOf(const std::string& path);

}  // namespace qsomend
