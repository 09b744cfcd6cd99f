// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the program and the disk. The real implementation is a thin layer over
// POSIX (file_system_posix.cpp) or Windows (file_system_windows.cpp); the rules they share are
// written once (file_system.cpp). Tests substitute one held in memory
// (tests/support/memory_file_system.h) that fails any chosen step. Every failure throws Error
// with the text the user is shown, "cannot VERB PATH: REASON", REASON being the system's own
// description of the error.
//
// Paths are UTF-8 inside the program; on Windows they are converted to the system's UTF-16 at
// this seam, and "/" and "\" both separate folders. "-" stands for standard input where a
// file is read, and for standard output where one is written.
//
// Error codes are the C library's (errno: ENOENT, EISDIR); on Windows the system's own codes
// (GetLastError) travel as their negatives (WindowsErrorCode), so that both fit in one int.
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
  // path it names); for a standard stream a name that no path has. Where the file's folder
  // ignores case (FAT, exFAT, a casefold folder, every Windows disk), in one case, so that
  // names that differ only in case compare equal, also for files that do not exist yet.
  std::string path;
  // Why nothing could be looked at there (kMissing): ENOENT or ENOTDIR when nothing is there,
  // another code (EACCES) when the path could not be looked into; 0 when not known.
  int error = 0;
};

// Whether a missing identity means that nothing is there, rather than a path that could not
// be looked into (a folder without permission).
[[nodiscard]] bool NothingThere(const FileIdentity& identity);

// One file: the same device and inode when both exist (but a terminal or /dev/null, which
// standard input and output share harmlessly), or the same normalised path (a disk that ignores
// case may give each spelling of a name its own number).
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

// How an output is made; a new need is a new field here, with its default the old behaviour.
struct OutputOptions {
  unsigned mode = 0666;  // permission bits of a new file, under the umask (POSIX only)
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

// The system's English description of an error code: "Permission denied"; on Windows, for
// the system's own codes, its text in English where the system has it ("Access is denied"),
// else in the user's language, without the closing full stop.
[[nodiscard]] std::string SystemErrorText(int errorCode);

// A Windows system error code (GetLastError) as an error code of this seam.
[[nodiscard]] constexpr int WindowsErrorCode(unsigned long code) {
  return -static_cast<int>(code);
}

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

// The characters that separate folders in a path.
#if defined(_WIN32)
inline constexpr char kFolderSeparators[] = "/\\";
#else
inline constexpr char kFolderSeparators[] = "/";
#endif

// Where the file name starts in path: after its last folder separator (on Windows, also after
// a drive's colon, "C:log.adi"); 0 when it has none.
[[nodiscard]] std::size_t FileNameStart(std::string_view path);

// Folder part of a path, without its trailing separator unless it is a root ("/", "C:\\");
// "." when the path has none.
[[nodiscard]] std::string FolderOf(const std::string& path);

// Where the program finds the places of its own files.
// An environment variable's value (on Windows read as UTF-16 and given as UTF-8); empty when
// unset.
[[nodiscard]] std::string EnvironmentVariable(const char* name);
// The user's home folder: $HOME, or when that is unset or empty, the user database's entry
// (POSIX); %USERPROFILE% on Windows. Empty when neither tells.
[[nodiscard]] std::string HomeFolder();
// The folder that holds the running program, or empty when the system does not tell.
[[nodiscard]] std::string ProgramFolder();

}  // namespace qsomend
