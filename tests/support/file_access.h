// Making file permissions bind a test process that runs as root.
//
// Root reads any file whatever its mode bits, through two capabilities;
// without them in its effective set, root is held to the mode bits like any
// other owner, so a file of mode 000 is unreadable for it too. Tests that
// need an unreadable file drop them in a child process of their own.
#pragma once

#include <linux/capability.h>
#include <initializer_list>
#include <sys/syscall.h>
#include <unistd.h>

// Clears CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process's
// effective capabilities (a no-op for a process that lacks them); true when
// that worked, so that from now on permissions apply to it.
inline bool holdToFilePermissions()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (unsigned bit : {unsigned(CAP_DAC_OVERRIDE), unsigned(CAP_DAC_READ_SEARCH)})
        data[bit / 32].effective &= ~(1u << (bit % 32));
    return syscall(SYS_capset, &header, data) == 0;
}
