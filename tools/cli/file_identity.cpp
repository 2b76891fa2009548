/*
 * Finds names of one run that stand for the same file, so that a clash is reported as a message
 * instead of a write. Each name is first reduced to an identity, by device and inode or by the
 * path it would be made at, and the identities are then compared in pairs.
 */
#include "file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace cli {
namespace {

// The absolute path a file yet to be made at `path` would get: its folder
// resolved (links and "." or ".." followed), then its own name.  A folder
// that cannot be resolved (it does not exist) leaves the path as given,
// made absolute.
std::string path_to_be_made(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(folder_of(path).c_str(), resolved) != nullptr) {
    const std::string folder = resolved;
    // A root folder already ends in the separator, so it is dropped to give "/x.csv" and not
    // "//x.csv".
    return (folder == "/" ? "" : folder) + "/" + name;
  }
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

// Whether two names of one existing file are hard links of it rather than
// spellings of one path or symbolic links.
bool hard_links(const NamedFile &a, const NamedFile &b, const FileIdentity &identity) {
  // A descriptor has no path to resolve. For two names, realpath brings symbolic links and other
  // spellings to one path, so paths that still differ are separate directory entries of the one
  // inode.
  if (identity.kind != FileIdentity::Kind::inode || identity.links < 2 || a.fd >= 0 || b.fd >= 0) return false;
  char first[PATH_MAX], second[PATH_MAX];
  return realpath(a.name.c_str(), first) != nullptr && realpath(b.name.c_str(), second) != nullptr &&
         std::string(first) != second;
}

}  // namespace

std::string folder_of(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Cutting at slash 0 would leave an empty string for "/x.csv".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileIdentity identify(const NamedFile &file) {
  FileIdentity identity;
  struct stat status {};
  const bool found = file.fd >= 0 ? fstat(file.fd, &status) == 0 : stat(file.name.c_str(), &status) == 0;
  if (found) {
    // Other existing kinds, such as a FIFO, keep Kind::none and return below, so they are not
    // taken for a file yet to be made.
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
      identity.kind = FileIdentity::Kind::inode;
      identity.device = status.st_dev;
      identity.inode = status.st_ino;
      identity.links = status.st_nlink;
    }
    return identity;
  }
  // Only a name can fall back to a path; a descriptor that fstat refuses, or an empty name, stays
  // Kind::none and matches nothing.
  if (file.fd >= 0 || file.name.empty()) return identity;
  identity.kind = FileIdentity::Kind::path;
  identity.path = path_to_be_made(file.name);
  return identity;
}

bool same_file(const FileIdentity &a, const FileIdentity &b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case FileIdentity::Kind::none:
      return false;
    case FileIdentity::Kind::inode:
      // Inode numbers are unique only within one device, so both must agree.
      return a.device == b.device && a.inode == b.inode;
    case FileIdentity::Kind::path:
      return a.path == b.path;
  }
  return false;
}

std::optional<std::string> collision(const std::vector<NamedFile> &files) {
  std::vector<FileIdentity> identities;
  identities.reserve(files.size());
  for (const NamedFile &file : files) identities.push_back(identify(file));
  for (std::size_t b = 0; b < files.size(); ++b) {
    // Each pair is met once, the earlier name as a: for three files (0,1), (0,2), (1,2). Two names
    // that are both only read may be the same file.
    for (std::size_t a = 0; a < b; ++a) {
      if (!(files[a].written || files[b].written) || !same_file(identities[a], identities[b])) continue;
      const std::string names =
          hard_links(files[a], files[b], identities[a]) ? " (two names, hard links, of one file)" : "";
      // At least one of the two is written here, so this branch means exactly one is, and the
      // message can tell the file read from the one written.
      if (!files[a].written || !files[b].written) {
        const NamedFile &read = files[a].written ? files[b] : files[a];
        const NamedFile &written = files[a].written ? files[a] : files[b];
        return written.what + " is " + read.what + names + ": not overwritten, nothing done (write to another file)";
      }
      return files[a].what + " and " + files[b].what + " are one file" + names +
             ": one would overwrite the other, nothing done (give each its own file)";
    }
  }
  return std::nullopt;
}

}  // namespace cli
