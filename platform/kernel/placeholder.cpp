// The kernel area starts here; this file goes once the area has sources of its own.
