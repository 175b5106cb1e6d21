// What the checker and its conversion of the files need of the working
// directory beyond reading and writing files by name: which name an input
// is found under, and the steps of replacing a file safely.
#ifndef Q7R_PLATFORM_FOLDER_H_
#define Q7R_PLATFORM_FOLDER_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace q7r {

class Folder {
 public:
  virtual ~Folder() = default;

  // Makes the folder at path (UTF-8) the working directory: 0, or the
  // failure's code.
  virtual int EnterFolder(std::string_view path) = 0;
  // Makes a folder of that name in the working directory; one that is
  // there already is no failure. 0, or the failure's code.
  virtual int CreateFolder(std::string_view name) = 0;

  // The name under which OpenForReading finds an input file (the exact
  // name, else the one matching without regard to case), empty when none
  // is there.
  virtual std::string InputFileName(std::string_view name) = 0;
  // Creates an ordinary file that does not exist yet, failing when anything
  // (a file, a link, a directory) is there under the name.
  virtual int CreateNewForWriting(std::string_view name, FileHandle* handle) = 0;
  // Gives a file another name, replacing a file of the new name at once.
  virtual int RenameFile(std::string_view from, std::string_view to) = 0;
  virtual int RemoveFile(std::string_view name) = 0;
  // Writes what an open file holds through to the disk.
  virtual int FlushFile(FileHandle handle) = 0;
  // Writes the working folder's list of names (after a rename) to the disk.
  virtual int FlushFolder() = 0;
  // Gives the file `to` the permissions of the file `from`.
  virtual int CopyPermissions(std::string_view from, std::string_view to) = 0;
  // Whether the name is a symbolic link (on Windows also a junction).
  virtual bool IsSymbolicLink(std::string_view name) = 0;

  // The names of the entries in the working directory, "." and ".." left
  // out, in byte order: 0, or the failure's code (the names are then empty).
  virtual int ListFolder(std::vector<std::string>* names) = 0;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_FOLDER_H_
