// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the program and the disk. The real implementation is a thin layer over
// POSIX; tests substitute one held in memory (tests/support/memory_file_system.h) that fails
// any chosen step. Every failure throws Error with the text the user is shown, "cannot VERB
// PATH: REASON", REASON being the system's own description of the error.
//
// "-" stands for standard input where a file is read, and for standard output where one is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/error.h"

namespace qsomend {

inline constexpr char kStandardStream[] = "-";

// What a path names, enough to tell whether two paths are one file.
struct FileIdentity {
  enum class Kind { kMissing, kRegular, kFolder, kCharacterDevice, kOther };
  Kind kind = Kind::kMissing;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned mode = 0666;  // permission bits
  // Absolute and normalised, symbolic links resolved (also a link that leads nowhere, to the
  // path it names); for a standard stream a name that no path has.
  std::string path;
  // Why nothing could be looked at there (kMissing): ENOENT or ENOTDIR when nothing is there,
  // another code (EACCES) when the path could not be looked into; 0 when not known.
  int error = 0;
};

// Whether a missing identity means that nothing is there, rather than a path that could not
// be looked into (a folder without permission).
[[nodiscard]] bool NothingThere(const FileIdentity& identity);

// One file: the same device and inode when both exist (but a terminal or /dev/null, which
// standard input and output share harmlessly), else the same normalised path.
[[nodiscard]] bool SameFile(const FileIdentity& a, const FileIdentity& b);

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills up to size bytes; 0 only at the end of the file.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The file that was opened.
  [[nodiscard]] virtual FileIdentity Identity() const { return {}; }
  // A second reader of the same open file from its start, which leaves this one's position
  // alone. Only a regular file has one; a pipe or a terminal can be read only once.
  [[nodiscard]] virtual std::unique_ptr<InputFile> ReadAgain() { return nullptr; }
};

struct OutputOptions {
  unsigned mode = 0666;  // permission bits of a new file, under the umask
  bool sync = false;     // on the disk before it takes the output's place
  // A FIFO that no program reads yet: wait for its reader, or fail at once (a window must not
  // hang in the open).
  bool waitForReader = true;
};

class OutputFile {
 public:
  // An output never committed is abandoned: a new file disappears, and a file that stood at
  // the output path before stays exactly as it was.
  virtual ~OutputFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Makes what was written the output: a new file takes the output's name, replacing an
  // earlier file there in one step.
  virtual void Commit() = 0;
  // False for a stream written as it goes (standard output, a FIFO, a device): what was
  // written stays there whatever happens after.
  [[nodiscard]] virtual bool Replaceable() const { return true; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True for an existing file that is not a folder; "-" is standard input, always there.
  [[nodiscard]] virtual bool IsFile(const std::string& path) = 0;
  // What path names; "-" is standard input for a source, standard output for an output.
  [[nodiscard]] virtual FileIdentity IdentifySource(const std::string& path) = 0;
  [[nodiscard]] virtual FileIdentity IdentifyOutput(const std::string& path) = 0;
  [[nodiscard]] virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
  // The output for path. Where path is a regular file or nothing yet, the output is built as
  // a new file that takes its place only at Commit. A FIFO or a device is written into as it
  // stands, never replaced; "-" is standard output. A folder fails. A symbolic link is
  // followed: the file it finally names is the output (a regular file replaced in its own
  // folder), a link to a descriptor of this process (/dev/stdout, /dev/fd/3) writes into that
  // descriptor, and a link that leads nowhere fails naming the link.
  [[nodiscard]] virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path,
                                                                 const OutputOptions& options) = 0;
  // Throws as CreateOutput would for what the path names now, without making, opening or
  // changing anything: a dry run checks what a real run would find.
  virtual void CheckOutput(const std::string& path) = 0;
  // Replaces a file at to.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Creates the folder and its parents when missing.
  virtual void MakeFolders(const std::string& path) = 0;
};

[[nodiscard]] FileSystem& RealFileSystem();

// The real file system as it works where the disk refuses unnamed files (Linux O_TMPFILE): every
// output is built under a named temporary file beside it. A test seam for that way, which the
// local disk never takes on its own.
[[nodiscard]] FileSystem& NamedTemporaryFileSystem();

// The system's English description of an error code: "Permission denied".
[[nodiscard]] std::string SystemErrorText(int errorCode);

// "cannot VERB PATH: REASON"; "-" named as the stream it is for the verb.
[[nodiscard]] Error FileError(std::string_view verb, const std::string& path, int errorCode);

// A path as messages name it: "-" is "standard input" for a source, "standard output" for an
// output; any other path as it was given.
[[nodiscard]] std::string SourceName(const std::string& path);
[[nodiscard]] std::string OutputName(const std::string& path);

// Why a conversion must not write its output at outputPath, or empty: the output is a folder,
// or the same file as the source, which it would destroy.
[[nodiscard]] std::string OutputRefusal(const FileIdentity& output, const std::string& outputPath,
                                        const FileIdentity& source, const std::string& sourcePath);

// Folder part of a path, without its trailing separator; "." when the path has none.
[[nodiscard]] std::string FolderOf(const std::string& path);

}  // namespace qsomend
