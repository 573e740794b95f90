// String ids shared by the converters' string tables.
#pragma once

#define IDS_FORMAT_NAME 4000
#define IDS_EXTENSION 4001
// KVRVK and KVRTY: the text of their error box.
#define IDS_UNREADABLE 4002
