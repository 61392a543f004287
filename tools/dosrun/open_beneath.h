#pragma once
#include <filesystem>

namespace dosrun {

// open(2) of `relative` beneath the folder open as rootFd, following no
// link out of it: the descriptor, or -1 with errno set. Each host has its
// own (hosts/HOST/open_beneath.cpp).
int OpenRelative(int rootFd, const std::filesystem::path& relative, int flags);

// The walk every host can do: one component at a time, following no link
// at all.
int OpenWithoutLinks(int rootFd, const std::filesystem::path& relative, int flags);

// The mode a file the program creates is given, less the umask.
inline constexpr unsigned kNewFileMode = 0644;

}  // namespace dosrun
