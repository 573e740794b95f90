// Marks the library's internal routines that its own tests call: visible from the shared
// object, though in no export table.
#pragma once

#define KVUTIL_INTERNAL __attribute__((visibility("default")))
