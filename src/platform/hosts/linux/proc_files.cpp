/*
 * Tests the file system's magic number; a path that statfs cannot query gives false.
 */
#include "platform/proc_files.h"

#include <linux/magic.h>
#include <sys/statfs.h>

namespace q7::platform {

bool IsOnProcfs(const std::string& path) {
  struct statfs fs;
  return ::statfs(path.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace q7::platform
