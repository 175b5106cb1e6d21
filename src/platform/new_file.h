// A new file written whole: the step that the conversion of the checker and
// the desk's saving share before they rename the file over its target.
#ifndef Q7R_PLATFORM_NEW_FILE_H_
#define Q7R_PLATFORM_NEW_FILE_H_

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/folder.h"

namespace q7r {

// Creates the file, which must not exist yet (nothing is ever written over
// or through what stands under the name), writes all of the bytes, flushes
// them to the disk and closes it: 0, a failure code, or kShortWrite when the
// disk took fewer bytes than asked. On any failure the file is removed
// again, so nothing half written is left.
inline int WriteNewFile(Files& files, Folder& folder, std::string_view name,
                        std::string_view bytes) {
  FileHandle handle = kNoFile;
  if (const int code = folder.CreateNewForWriting(name, &handle); code != 0) return code;
  int code = 0;
  std::size_t done = 0;
  while (code == 0 && done < bytes.size()) {
    std::size_t written = 0;
    const std::size_t size = std::min(kFileBlockSize, bytes.size() - done);
    code = files.WriteBlock(handle, bytes.data() + done, size, &written);
    // Fewer bytes than asked without a failure code: the disk is full.
    if (code == 0 && written < size) code = kShortWrite;
    done += written;
  }
  // On the disk before a rename makes it count: a crash then leaves either
  // the old file or the new one.
  if (code == 0) code = folder.FlushFile(handle);
  const int closed = files.Close(handle);
  if (code == 0) code = closed;
  if (code != 0) folder.RemoveFile(name);
  return code;
}

}  // namespace q7r

#endif  // Q7R_PLATFORM_NEW_FILE_H_
