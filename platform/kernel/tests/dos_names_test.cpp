/*
 * Checks how host file names are shown as DOS 8.3 names and how DOS wildcards match them. The
 * fixture makes real files in a mapped folder, lists it and returns a map from host name to DOS
 * name. A name that fits 8.3 and the OEM page is only upper-cased; others get a shortened base, a
 * tilde and a number. Further tests cover clashes, numbers of two digits and aliases that must
 * hold when files are added later.
 */
#include "kernel/dos_names.h"

#include "mapped_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

using w16::dos::list_folder;
using w16::dos::matches_wildcard;

class DosNames : public MappedDrive {
 protected:
  // The tests look names up with operator[], so a file missing from the listing shows as an empty
  // DOS name and fails its comparison.
  std::map<std::string, std::string> dos_names_of(const std::vector<std::string>& host_names) {
    for (const std::string& n : host_names) make_file(n);
    std::map<std::string, std::string> names;
    const auto* entries = list_folder(root_);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns the map.
    EXPECT_NE(entries, nullptr);
    if (entries)
      for (const auto& e : *entries) names[e.host] = e.dos;
    return names;
  }
};

TEST_F(DosNames, NamesThatFit83ShowAsThemselvesUpperCased) {
  auto names = dos_names_of({"readme.txt", "DATA", "Sales.Kdf", "a-b_c~1.x", "{x}.$$$"});
  EXPECT_EQ(names["readme.txt"], "README.TXT");
  EXPECT_EQ(names["DATA"], "DATA");
  EXPECT_EQ(names["Sales.Kdf"], "SALES.KDF");
  EXPECT_EQ(names["a-b_c~1.x"], "A-B_C~1.X");
  EXPECT_EQ(names["{x}.$$$"], "{X}.$$$");
}

TEST_F(DosNames, OtherNamesGetAliasesNumberedInNameOrder) {
  auto names = dos_names_of({
      "Long name.txt",     // blank
      "longname.text",     // extension too long
      "longnameisit.txt",  // base too long: same basis as the first
      "a.b.c",             // two dots
      ".profile",          // leading dot
      "x+y=z.dat",         // characters DOS reserves
      "caf\xC3\xA9.txt",   // fits 437 (e-acute) and 8.3
      "\xE2\x82\xAC"
      "uro.txt",  // the euro sign has no place in 437
  });
  // The blank is dropped and the base cut to six characters to leave room for "~1". The extension
  // belongs to the basis: .TEX starts again at 1, while the second .TXT gets 2.
  EXPECT_EQ(names["Long name.txt"], "LONGNA~1.TXT");
  EXPECT_EQ(names["longnameisit.txt"], "LONGNA~2.TXT");
  EXPECT_EQ(names["longname.text"], "LONGNA~1.TEX");
  // The last dot starts the extension and earlier ones are dropped, so "a.b" becomes AB; a leading
  // dot starts no extension at all.
  EXPECT_EQ(names["a.b.c"], "AB~1.C");
  EXPECT_EQ(names[".profile"], "PROFIL~1");
  EXPECT_EQ(names["x+y=z.dat"], "X_Y_Z~1.DAT");
  EXPECT_EQ(names["caf\xC3\xA9.txt"], "CAF\x90.TXT");  // capital E-acute in 437
  EXPECT_EQ(names["\xE2\x82\xAC"
                  "uro.txt"],
            "_URO~1.TXT");
}

TEST_F(DosNames, CaseTwinsAndTakenAliasesGetTheNextNumber) {
  auto names = dos_names_of({"README.TXT", "readme.txt", "LONGNA~1.TXT", "long name.txt"});
  EXPECT_EQ(names["README.TXT"], "README.TXT");
  // Only one of two names that differ in case can be README.TXT; the other gets an alias although
  // it fits 8.3.
  EXPECT_EQ(names["readme.txt"], "README~1.TXT");
  EXPECT_EQ(names["LONGNA~1.TXT"], "LONGNA~1.TXT");
  // A real file already bears LONGNA~1.TXT, so the number 1 is passed over.
  EXPECT_EQ(names["long name.txt"], "LONGNA~2.TXT");
}

TEST_F(DosNames, TenOrMoreSharingABasisShortenTheBase) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 11; ++i)
    hosts.push_back("longfilename" + std::string(1, char('a' + i)) + ".txt");
  auto names = dos_names_of(hosts);
  EXPECT_EQ(names["longfilenamea.txt"], "LONGFI~1.TXT");
  EXPECT_EQ(names["longfilenamei.txt"], "LONGFI~9.TXT");
  // Base and number together stay within eight characters: six letters with "~9", five with "~10".
  EXPECT_EQ(names["longfilenamej.txt"], "LONGF~10.TXT");
  EXPECT_EQ(names["longfilenamek.txt"], "LONGF~11.TXT");
}

// When the entry was made, in nanoseconds; 0 where the file system does not say.
int64_t birth(const std::string& path) {
  // Plain stat() has no creation time. The mask must be checked as well, since statx() can succeed
  // without filling that field in.
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
    return 0;
  return int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

TEST_F(DosNames, NewFilesLeaveTheAliasesInUseAlone) {
  make_file("quarterly report.cht");
  // The alias is asked for while the file is alone, which fixes what must still hold after the
  // second one arrives.
  EXPECT_EQ(w16::dos::dos_name_in_folder(root_, "quarterly report.cht"), "QUARTE~1.CHT");
  // A name that sorts before it, made later: it takes the next number.
  for (int attempt = 0; attempt < 200; ++attempt) {
    make_file("quarterly budget.cht");
    // Numbers follow creation time here, so equal times would leave the order to the names and
    // give "budget" the 1. Where no times are known both are 0, the loop runs out and the test is
    // skipped below.
    if (birth(host("quarterly budget.cht")) != birth(host("quarterly report.cht"))) break;
    std::filesystem::remove(host("quarterly budget.cht"));  // same clock tick: make it again
    usleep(2000);
  }
  if (birth(host("quarterly report.cht")) == 0)
    GTEST_SKIP() << "no creation times on this file system";
  EXPECT_EQ(w16::dos::dos_name_in_folder(root_, "quarterly report.cht"), "QUARTE~1.CHT");
  EXPECT_EQ(w16::dos::dos_name_in_folder(root_, "quarterly budget.cht"), "QUARTE~2.CHT");
  // The way back: an alias in any case leads to the host name.
  EXPECT_EQ(w16::dos::find_in_folder(root_, "quarte~2.cht").value_or(""), "quarterly budget.cht");
}

TEST(DosWildcards, MatchFieldByFieldAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*.*" matches names without an extension too, while "*" alone matches only those. A '?' at the
  // end of a field may match nothing, and what follows '*' within a field is ignored, so A*B
  // matches AXXXX.
  const Case kCases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TX", false},
      {"R?ADME.*", "README.DOC", true},
      {"READ*.T*", "READMEXY.TXT", true},
      {"READ?", "READ", true},
      {"READ?", "READER", false},
      {"A*B.TXT", "AXXXX.TXT", true},  // '*' ends the field
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"LONGNA~1.TXT", "LONGNA~1.TXT", true},
      {"*.TXT", ".", false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

}  // namespace
