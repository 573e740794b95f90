// Shared pieces of the address book's tests: a book folder of the test's own on the host
// (reached through drive Z:), tables written by Python's struct or python3-dbf, and the
// independent readers run as child programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "address_book.h"

namespace addrbook_test {

// One record of a fixture table: its deletion mark and field values in the table's order.
struct Row {
  bool deleted = false;
  std::vector<std::string> values;
};

// Field layouts of fixtures: (name, width) pairs, all character fields.
using Fields = std::vector<std::pair<std::string, int>>;
Fields currentFields();  // the book's 15 fields
Fields oldFields();      // the 14 of the older layout

std::string runTool(const std::vector<std::string>& argv, int& status);
bool toolWorks(const std::vector<std::string>& argv);
bool pythonDbf();
bool perlXbase();
std::vector<std::string> lines(const std::string& text);
std::vector<uint8_t> fileBytes(const std::string& host);

// A fresh folder for the book; the book's storage state reset and pointed at it.
class BookFolder : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The host path of a file of the book's folder: the entry whose name matches without
  // regard to case (the layer chooses the case of the names it makes), else the name.
  std::string host(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Writes a dBASE III table with Python's struct module (never our writer).
  void writeTable(const std::string& name, const Fields& fields, const std::vector<Row>& rows);
  // Reads Address.DBF with python3-dbf (cp1252): one "deleted|v1|v2|..." line a record.
  std::vector<std::string> readWithDbf(const std::string& name = "Address.DBF");
  // Every record number in Address.NDX's order, by XBase::Index: "KEY|number" lines.
  std::vector<std::string> walkIndex();
  // The names of the active records in name order, walking the book's moves.
  std::vector<std::string> namesInOrder();
  void resetBook();
  std::string folder_;
};

}  // namespace addrbook_test
