/*
 * Drives the registration calls and checks what they return, and in the first test also the exact
 * bytes left in registration.txt under the layer's home. That test builds a tree, appends a line
 * to the file by hand, reads everything back through the calls and then deletes it, so its steps
 * depend on the state left by earlier ones. The second test covers opening and creating keys, and
 * removes its own tree at the end.
 */
#include <w16/shellapi.h>

#include "kernel/dos_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Size goes in as the buffer's capacity. A failed call gives "(error)", which keeps a missing key
// distinct from a key without a value, whose text is empty.
std::string query(HKEY key, const char* subkey, LONG* result = nullptr) {
  char value[128];
  LONG size = sizeof value;
  LONG r = RegQueryValue(key, subkey, value, &size);
  if (result) *result = r;
  return r == ERROR_SUCCESS ? std::string(value) : "(error)";
}

// Indexes run from 0 until the first failure, so the names keep the order of enumeration.
std::vector<std::string> subkeys(HKEY key) {
  std::vector<std::string> names;
  char name[64];
  for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
    names.push_back(name);
  return names;
}

// Binary mode keeps the CR LF pairs that the comparisons spell out.
std::string file_bytes() {
  std::ifstream in(w16::dos::layer_home() + "/registration.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(RegistrationDatabase, KeysAndValuesRoundTripThroughTheFile) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "KVChart", REG_SZ, "Kaveldor Chart", 14), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "KVChart\\protocol\\StdFileEditing\\server", REG_SZ,
                        "K:\\KAVELDOR.EXE", 0),
            ERROR_SUCCESS);
  HKEY chart;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "kvchart", &chart), ERROR_SUCCESS);
  EXPECT_GE(chart, 32u);
  EXPECT_EQ(RegSetValue(chart, "protocol\\StdFileEditing\\verb\\0", REG_SZ, "Edit", 4),
            ERROR_SUCCESS);
  // An empty subkey sets the value of the open key itself. This value contains " = ", so a line of
  // the file has to be split at its first " = " and not at a later one.
  EXPECT_EQ(RegSetValue(chart, "", REG_SZ, "Kaveldor Chart = Figure", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(chart, "X", 2, "binary", 6), ERROR_INVALID_PARAMETER);
  // The file holds one key a line, so a value with a line break cannot be stored.
  EXPECT_EQ(RegSetValue(chart, "X", REG_SZ, "two\r\nlines", 0), ERROR_INVALID_PARAMETER);

  // Keys made only on the way to a deeper one get a line without a value, and the two refused
  // calls left no trace of X.
  EXPECT_EQ(file_bytes(),
            "; w16 registration database\r\n"
            "HKEY_CLASSES_ROOT\\KVChart = Kaveldor Chart = Figure\r\n"
            "HKEY_CLASSES_ROOT\\KVChart\\protocol\r\n"
            "HKEY_CLASSES_ROOT\\KVChart\\protocol\\StdFileEditing\r\n"
            "HKEY_CLASSES_ROOT\\KVChart\\protocol\\StdFileEditing\\server = K:\\KAVELDOR.EXE\r\n"
            "HKEY_CLASSES_ROOT\\KVChart\\protocol\\StdFileEditing\\verb\r\n"
            "HKEY_CLASSES_ROOT\\KVChart\\protocol\\StdFileEditing\\verb\\0 = Edit\r\n");

  // Another process's change reaches this one through the file.
  {
    std::string bytes = file_bytes() + "HKEY_CLASSES_ROOT\\.cht = KVChart\r\n";
    std::ofstream(w16::dos::layer_home() + "/registration.txt", std::ios::binary) << bytes;
  }
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, ".CHT"), "KVChart");
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, "KVCHART\\PROTOCOL\\STDFILEEDITING\\SERVER"),
            "K:\\KAVELDOR.EXE");
  EXPECT_EQ(query(chart, nullptr), "Kaveldor Chart = Figure");
  EXPECT_EQ(query(chart, "protocol"), "");  // a key without a value
  LONG result;
  query(chart, "missing", &result);
  EXPECT_EQ(result, ERROR_BADKEY);
  // The names come back in file order with their stored spelling, not the spelling of the queries.
  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{"KVChart", ".cht"}));

  char cut[5];
  LONG size = sizeof cut;
  // A short buffer still succeeds: five bytes take "Kave" and the NUL, and size reports those 5.
  EXPECT_EQ(RegQueryValue(chart, nullptr, cut, &size), ERROR_SUCCESS);
  EXPECT_STREQ(cut, "Kave");
  EXPECT_EQ(size, 5);
  size = 0;
  // Without a buffer the call reports the room needed, 23 characters plus the NUL.
  EXPECT_EQ(RegQueryValue(chart, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 24);

  // Deleting a key takes the whole tree below it along.
  EXPECT_EQ(RegDeleteKey(chart, "protocol"), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(chart), std::vector<std::string>{});
  EXPECT_EQ(RegDeleteKey(chart, "protocol"), ERROR_BADKEY);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "KVChart"), ERROR_SUCCESS);
  // A handle to a deleted key answers as a missing key.
  EXPECT_EQ(query(chart, nullptr, &result), "(error)");
  EXPECT_EQ(result, ERROR_BADKEY);
  EXPECT_EQ(RegCloseKey(chart), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(chart), ERROR_BADKEY);
  EXPECT_EQ(file_bytes(), "; w16 registration database\r\nHKEY_CLASSES_ROOT\\.cht = KVChart\r\n");
}

TEST(RegistrationDatabase, OpenFindsOnlyWhatCreateMade) {
  HKEY key;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Missing\\Key", &key), ERROR_BADKEY);
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Made\\Below", &key), ERROR_SUCCESS);
  HKEY below;
  EXPECT_EQ(RegCreateKey(key, "Deeper", &below), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(below), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "MADE\\BELOW\\DEEPER", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &key), ERROR_SUCCESS);
  EXPECT_EQ(key, HKEY_CLASSES_ROOT);
  EXPECT_EQ(RegOpenKey(0x7777, "Made", &key), ERROR_BADKEY);
  // " = " separates key from value in the file, so a key name may not contain it.
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Bad = Name", &key), ERROR_BADKEY);
  // Takes Deeper and Below along, so no later test finds them.
  RegDeleteKey(HKEY_CLASSES_ROOT, "Made");
}

}  // namespace
