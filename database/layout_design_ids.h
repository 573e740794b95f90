// Resource ids of the layout designers' strings and dialogs.
#pragma once

#define IDS_OUTSIDE_VISIBLE 325
#define IDS_MAXIMUM_FIELDS 332
