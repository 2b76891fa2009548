// Which file a name of the command line stands for, and the names of one
// run that stand for one file.
//
// Names are compared as files, not as text, so that `x.csv`, `./x.csv`, a
// symbolic link to it and a hard link of it are one file:
//   an existing regular file or folder   by its device and inode (links
//                                        followed);
//   a name with nothing there yet        by the absolute path it would be
//                                        made at (its folder resolved);
//   a FIFO, device, socket or terminal   by nothing: it holds no content
//                                        that a write could lose, so it is
//                                        never the same as another name.
// Standard input and output are compared by their descriptors, so
// `-o x.csv < x.csv` and `--report - > x.csv` are caught as well.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace cli {

// A file the run reads or writes.
struct NamedFile {
  std::string what;  // for messages, e.g. "the report x.csv"
  std::string name;  // the path as given (unused when fd is set)
  bool written;      // false: only read
  int fd = -1;       // standard input or output: identified by its descriptor
};

struct FileIdentity {
  enum class Kind { none, inode, path };
  Kind kind = Kind::none;
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;  // names of an existing file
  std::string path;   // Kind::path: where a new file would be made
};

FileIdentity identify(const NamedFile &file);

// Whether the two identities are one file (never for Kind::none).
bool same_file(const FileIdentity &a, const FileIdentity &b);

// The first two files that are one file while at least one of them is
// written, as a message that names both; nullopt when there are none.
std::optional<std::string> collision(const std::vector<NamedFile> &files);

// The folder part of a path: "." when it has none, "/" for a file at the
// root.
std::string folder_of(const std::string &path);

}  // namespace cli
