// The list view's columns and criteria, and their file (.LV0), little-endian:
//
//   offset size  content
//   0      106   document header, type "KAVELDOR LV DEFINITION"
//   106    210   criteria: index number (1), start 41, end 41, formula 123, sort fields 3,
//                direction bits (1)
//   316    256   listOrder: 128 signed 16-bit form positions, ended by -1
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

constexpr int kListOrderEntries = 128;
constexpr int kMaxListColumns = 127;
constexpr size_t kListCriteriaBytes = 210;
constexpr size_t kListViewFileBytes = 106 + kListCriteriaBytes + 2 * kListOrderEntries;

// Form-order positions of the list's columns, ended by -1; -1 first means unset.
int16_t* listOrder();
uint8_t* listViewCriteria();  // kListCriteriaBytes
void resetListOrder();
void resetListViewCriteria();
// Fills an unset order with every non-memo field in form order.
void buildListOrder();

int readListView(DBCONTEXT* context);
int writeListView(DBCONTEXT* context);

// The file's bytes into the list view state; false when short or of another type.
bool parseListView(std::span<const uint8_t> bytes);
std::vector<uint8_t> listViewBytes();
std::string listViewPath(const DBCONTEXT* context);

}  // namespace kvdbmn
