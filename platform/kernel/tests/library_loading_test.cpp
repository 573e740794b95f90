/*
 * Loads small test libraries through the Win16 module calls and checks handles, usage counts,
 * export lookup and file names. The libraries append their LIBMAIN and WEP calls to an environment
 * variable, which the tests compare as one string, so the order of the calls counts as well as
 * their number. One library links against another, and several tests load and free the pair in
 * different orders to see who holds a reference. The fixture clears the log before a test and
 * unloads what is left after it.
 */
#include <w16/kernel_module.h>

#include "kernel/module_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The test libraries (tests/libs) log LIBMAIN and WEP calls into KT_EVENTS.
class ModuleLoader : public testing::Test {
 protected:
  // The environment belongs to the process, so events or a refusal left by an earlier test would
  // otherwise carry over into this one.
  void SetUp() override {
    unsetenv("KT_EVENTS");
    unsetenv("KTTWO_REFUSE");
  }
  void TearDown() override {
    // Each pass drops one reference until the name is no longer loaded, so a test that stopped
    // early does not spoil the next one's counts. KTDEP goes before KTONE because it holds a
    // reference to it.
    for (const char* name : {"KTDEP", "KTONE", "KTTWO"})
      while (HMODULE h = GetModuleHandle(name)) FreeLibrary(h);
  }
  static std::string events() {
    const char* e = getenv("KT_EVENTS");
    return e ? e : "";
  }
  // Builds one log entry, such as "KTONE:WEP:" followed by the value and a semicolon. For LIBMAIN
  // the value is the module's handle, for WEP the exit code.
  static std::string event(const char* module, const char* what, int value) {
    return std::string(module) + ":" + what + ":" + std::to_string(value) + ";";
  }
  template <typename R = int>
  static R call(HINSTANCE module, LPCSTR name) {
    // A failed lookup becomes -1, which lets the tables below list missing exports beside real
    // results. The name may also be an ordinal made with MAKEINTRESOURCE.
    FARPROC p = GetProcAddress(module, name);
    return p ? reinterpret_cast<R (*)()>(p)() : R(-1);
  }
};

TEST_F(ModuleLoader, LibrariesExportingTheSameNameEachKeepTheirOwn) {
  HINSTANCE one = LoadLibrary("KTONE.DLL");
  HINSTANCE two = LoadLibrary("KTTWO.DLL");
  // LoadLibrary returns an error code below 32 when it fails, so a handle is 32 or more.
  ASSERT_GE(one, 32);
  ASSERT_GE(two, 32);
  EXPECT_NE(one, two);
  EXPECT_EQ(call(one, "Identify"), 1);
  EXPECT_EQ(call(two, "Identify"), 2);
  EXPECT_EQ(call(one, MAKEINTRESOURCE(3)), 1);
  EXPECT_EQ(call(two, MAKEINTRESOURCE(3)), 2);
  EXPECT_EQ(GetProcAddress(two, "OnlyInOne"), nullptr);
}

TEST_F(ModuleLoader, ExportsResolveByNameWithoutCaseAndByOrdinal) {
  HINSTANCE one = LoadLibrary("ktone");
  ASSERT_GE(one, 32);
  struct Case {
    LPCSTR name;
    int result;  // -1: not found
  };
  // "Identif" shows that a prefix does not match, and ordinals 0 and 8 that unused numbers find
  // nothing.
  const Case cases[] = {
      {"Identify", 1},           {"IDENTIFY", 1},       {"identify", 1},
      {"onlyinone", 11},         {MAKEINTRESOURCE(4), 11}, {MAKEINTRESOURCE(9), 19},
      {"ByOrdinal", -1},         // NONAME: by ordinal only
      {MAKEINTRESOURCE(0), -1},  {MAKEINTRESOURCE(8), -1}, {"Identif", -1},
      {"", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call(one, c.name), c.result) << (IS_INTRESOURCE(c.name) ? "#" + std::to_string(LOWORD(c.name)) : c.name);
  // This export is a variable, so the address is read as data rather than called.
  auto value = reinterpret_cast<int*>(GetProcAddress(one, "GONEVALUE"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 1001);
  EXPECT_EQ(GetProcAddress(one, nullptr), nullptr);
}

TEST_F(ModuleLoader, FileNamesWithAndWithoutExtensionNameOneModule) {
  HINSTANCE first = LoadLibrary("KTONE.DLL");
  ASSERT_GE(first, 32);
  for (const char* name : {"KTONE", "ktone.dll", "KtOne.Drv", "KTONE.FON", "ktone.exe"}) {
    EXPECT_EQ(LoadLibrary(name), first) << name;
    EXPECT_EQ(GetModuleHandle(name), first) << name;
  }
  // The first load and the five in the loop make 6; GetModuleHandle adds nothing to the count.
  EXPECT_EQ(GetModuleUsage(first), 6);
  struct Case {
    const char* name;
    HINSTANCE result;
  };
  // Code 2 means file not found. "KTONE.TXT" and "ktone.so" must give it even though KTONE is
  // loaded at this point.
  const Case failures[] = {
      {"NOSUCH.DLL", 2}, {"KTONE.TXT", 2}, {"ktone.so", 2}, {"", 2}, {".DLL", 2},
  };
  for (const Case& c : failures) EXPECT_EQ(LoadLibrary(c.name), c.result) << c.name;
  EXPECT_EQ(GetModuleHandle("NOSUCH"), 0);
}

TEST_F(ModuleLoader, DosPathsNameTheFolderToLoadFrom) {
  setenv("W16_DRIVE_Q", "", 1);  // no drive Q:
  HINSTANCE one = LoadLibrary("KTONE");
  ASSERT_GE(one, 32);
  char path[144];
  int n = GetModuleFileName(one, path, sizeof path);
  // "KTONE.DLL" has nine characters, so cutting nine off the end leaves the folder with its
  // backslash: "K:\KTONE.DLL" has 12 and leaves "K:\".
  ASSERT_GT(n, 9);
  std::string folder(path, n - 9);  // "K:\" or wherever the program folder is
  ASSERT_EQ(folder.substr(1, 2), ":\\") << path;
  HINSTANCE two = LoadLibrary((folder + "kttwo.dll").c_str());
  ASSERT_GE(two, 32);
  EXPECT_EQ(call(two, "Identify"), 2);
  n = GetModuleFileName(two, path, sizeof path);
  EXPECT_EQ(std::string(path, n), folder + "KTTWO.DLL");
  struct Case {
    std::string name;
    HINSTANCE result;
  };
  // A missing file in a folder that exists gives 2, a missing folder or drive gives 3.
  const Case cases[] = {
      {folder + "NOSUCH.DLL", 2},
      {folder + "NOSUCHDIR\\KTDEP.DLL", 3},
      {"Q:\\KTDEP.DLL", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadLibrary(c.name.c_str()), c.result) << c.name;
  // KTDEP can be loaded by its bare name, so this shows that a bad path does not fall back to the
  // usual folder.
  EXPECT_EQ(GetModuleHandle("KTDEP"), 0);
}

TEST_F(ModuleLoader, LibMainOnFirstLoadAndWepOnLastFree) {
  HINSTANCE a = LoadLibrary("KTONE");
  HINSTANCE b = LoadLibrary("KTONE");
  ASSERT_GE(a, 32);
  ASSERT_EQ(a, b);
  EXPECT_EQ(GetModuleUsage(a), 2);
  // The second load raised the count without running LIBMAIN again.
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", a));
  FreeLibrary(a);
  EXPECT_EQ(GetModuleUsage(a), 1);
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", a));
  FreeLibrary(a);
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", a) + event("KTONE", "WEP", WEP_FREE_DLL));
  EXPECT_EQ(GetModuleUsage(a), 0);
  EXPECT_EQ(GetModuleHandle("KTONE"), 0);
  EXPECT_EQ(GetProcAddress(a, "Identify"), nullptr);
  FreeLibrary(a);  // a stale handle changes nothing
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", a) + event("KTONE", "WEP", WEP_FREE_DLL));

  HINSTANCE again = LoadLibrary("KTONE");
  ASSERT_GE(again, 32);
  EXPECT_NE(again, a);  // numbers are not handed out again soon
  EXPECT_EQ(call(again, "Identify"), 1);
}

TEST_F(ModuleLoader, LinkDependencyIsOneModuleWithItsDependant) {
  HINSTANCE dep = LoadLibrary("KTDEP.DLL");
  ASSERT_GE(dep, 32);
  HMODULE one = GetModuleHandle("KTONE");
  ASSERT_GE(one, 32);
  // The one reference belongs to KTDEP, which brought KTONE in. KTONE's LIBMAIN comes first, so it
  // is ready before its dependant starts.
  EXPECT_EQ(GetModuleUsage(one), 1);
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", one) + event("KTDEP", "LIBMAIN", dep));
  EXPECT_EQ(call(dep, "CallOne"), 101);

  EXPECT_EQ(LoadLibrary("KTONE.DLL"), one);
  EXPECT_EQ(GetModuleUsage(one), 2);
  // Freeing KTDEP also gives back its reference, taking KTONE from 2 to 1, the load made just
  // above.
  FreeLibrary(dep);
  EXPECT_EQ(GetModuleHandle("KTDEP"), 0);
  EXPECT_EQ(GetModuleUsage(one), 1);
  EXPECT_EQ(call(one, "Identify"), 1);
  FreeLibrary(one);
  EXPECT_EQ(GetModuleHandle("KTONE"), 0);
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", one) + event("KTDEP", "LIBMAIN", dep) +
                          event("KTDEP", "WEP", WEP_FREE_DLL) + event("KTONE", "WEP", WEP_FREE_DLL));
}

TEST_F(ModuleLoader, LoadedLibraryCountsADependantLoadedLater) {
  HINSTANCE one = LoadLibrary("KTONE");
  HINSTANCE dep = LoadLibrary("KTDEP");
  ASSERT_GE(one, 32);
  ASSERT_GE(dep, 32);
  // One use is the test's own load, the other is KTDEP's link to it.
  EXPECT_EQ(GetModuleUsage(one), 2);
  EXPECT_EQ(events(), event("KTONE", "LIBMAIN", one) + event("KTDEP", "LIBMAIN", dep));
  FreeLibrary(one);
  EXPECT_EQ(GetModuleHandle("KTONE"), one);
  EXPECT_EQ(call(dep, "CallOne"), 101);
  FreeLibrary(dep);
  EXPECT_EQ(GetModuleHandle("KTONE"), 0);
  EXPECT_EQ(GetModuleHandle("KTDEP"), 0);
}

// The frame frees each suite library as many times as its usage, in a fixed order, so a
// library may go while a library that links against it is still loaded.
TEST_F(ModuleLoader, FreeingALinkDependencyFirstLeavesTheDependantWorking) {
  HINSTANCE dep = LoadLibrary("KTDEP");
  HMODULE one = GetModuleHandle("KTONE");
  ASSERT_GE(one, 32);
  // This uses up the single reference that KTDEP holds. KTONE's WEP runs and its name is gone, yet
  // its code must stay callable for KTDEP.
  FreeLibrary(one);
  EXPECT_EQ(GetModuleHandle("KTONE"), 0);
  EXPECT_EQ(call(dep, "CallOne"), 101);
  FreeLibrary(dep);
  std::string all = event("KTONE", "LIBMAIN", one) + event("KTDEP", "LIBMAIN", dep) +
                    event("KTONE", "WEP", WEP_FREE_DLL) + event("KTDEP", "WEP", WEP_FREE_DLL);
  // KTONE's WEP appears once: freeing KTDEP must not release KTONE a second time.
  EXPECT_EQ(events(), all);
  HINSTANCE again = LoadLibrary("KTONE");
  ASSERT_GE(again, 32);
  EXPECT_EQ(GetModuleUsage(again), 1);
  EXPECT_EQ(call(again, "Identify"), 1);
  EXPECT_EQ(events(), all + event("KTONE", "LIBMAIN", again));
}

TEST_F(ModuleLoader, RefusedLibMainFailsTheLoadWithoutWep) {
  setenv("KTTWO_REFUSE", "1", 1);
  // A LIBMAIN that refuses gives 20 and leaves no module behind, so the load can succeed once the
  // refusal is lifted.
  EXPECT_EQ(LoadLibrary("KTTWO"), 20);
  EXPECT_EQ(GetModuleHandle("KTTWO"), 0);
  EXPECT_EQ(events().find("WEP"), std::string::npos) << events();
  unsetenv("KTTWO_REFUSE");
  EXPECT_GE(LoadLibrary("KTTWO"), 32);
}

TEST_F(ModuleLoader, ModuleFileNameIsCutToTheBuffer) {
  HINSTANCE one = LoadLibrary("ktone.dll");
  ASSERT_GE(one, 32);
  char name[128];
  int n = GetModuleFileName(one, name, sizeof name);
  ASSERT_GT(n, 9);
  EXPECT_EQ(std::string(name).substr(n - 9), "KTONE.DLL");
  char small[5] = "xxxx";
  // The size includes the terminator, so 4 leaves room for three characters, and the result counts
  // those three.
  EXPECT_EQ(GetModuleFileName(one, small, 4), 3);
  EXPECT_EQ(std::string(small), std::string(name, 3));
  EXPECT_EQ(GetModuleFileName(one, small, 0), 0);
  EXPECT_EQ(GetModuleFileName(0x7FFF, name, sizeof name), 0);
}

TEST_F(ModuleLoader, RegistryAnswersForLoadedModulesOnly) {
  HINSTANCE one = LoadLibrary("ktone.dll");
  ASSERT_GE(one, 32);
  EXPECT_EQ(w16::module_name(one), "KTONE");
  EXPECT_TRUE(w16::module_resources(one).empty());  // it has no resource script
  FreeLibrary(one);
  // After the last free the registry answers with an empty name, as it does for handle 0.
  EXPECT_EQ(w16::module_name(one), "");
  EXPECT_EQ(w16::module_name(0), "");
}

}  // namespace
