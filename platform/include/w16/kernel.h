// KERNEL: memory, modules, files and DOS paths, profiles, text, resources, queries.
#pragma once

#include <w16/wintypes.h>

#if __has_include(<w16/kernel_memory.h>)
#include <w16/kernel_memory.h>
#endif
#if __has_include(<w16/kernel_module.h>)
#include <w16/kernel_module.h>
#endif
#if __has_include(<w16/kernel_misc.h>)
#include <w16/kernel_misc.h>
#endif
#if __has_include(<w16/kernel_file.h>)
#include <w16/kernel_file.h>
#endif
#if __has_include(<w16/kernel_profile.h>)
#include <w16/kernel_profile.h>
#endif
#if __has_include(<w16/kernel_text.h>)
#include <w16/kernel_text.h>
#endif
#if __has_include(<w16/winexec.h>)
#include <w16/winexec.h>
#endif
#if __has_include(<w16/kernel_resource.h>)
#include <w16/kernel_resource.h>
#endif
