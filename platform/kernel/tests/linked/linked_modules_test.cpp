// A program that links KTDEP and KTONE, which KTDEP links too: both are modules from the
// start. The program calls into each, so each stays among its needed libraries in every
// build (a linker dropping unused ones would otherwise change the counts).
#include <w16/kernel_module.h>
#include <w16/module_abi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

W16_EXTERN_C int CallOne();    // KTDEP's, bound at link time
W16_EXTERN_C int OnlyInOne();  // KTONE's

std::string events() {
  const char* e = getenv("KT_EVENTS");
  return e ? e : "";
}

std::string libmains(HMODULE one, HMODULE dep) {
  return "KTONE:LIBMAIN:" + std::to_string(one) + ";KTDEP:LIBMAIN:" + std::to_string(dep) + ";";
}

int IdleWinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }

TEST(LinkedModules, LinkedLibrariesBecomeModulesOnFirstUse) {
  EXPECT_EQ(events(), "") << "nothing runs before the first module call";
  HMODULE dep = GetModuleHandle("KTDEP");
  HMODULE one = GetModuleHandle("KTONE");
  ASSERT_GE(dep, 32);
  ASSERT_GE(one, 32);
  EXPECT_EQ(events(), libmains(one, dep));
  EXPECT_EQ(GetModuleUsage(one), 1);  // KTDEP links it
  EXPECT_EQ(GetModuleUsage(dep), 1);  // the process holds it
  EXPECT_EQ(LoadLibrary("KTONE.DLL"), one);
  EXPECT_EQ(GetModuleUsage(one), 2);
  EXPECT_EQ(CallOne(), 101);
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(dep, "CALLONE"))(), 101);
}

TEST(LinkedModules, TheProgramCountsAmongTheUsersOfWhatItLinks) {
  char program[] = "linked";
  char* argv[] = {program, nullptr};
  ASSERT_EQ(w16_main(1, argv, "LINKED", IdleWinMain), 0);
  HMODULE dep = GetModuleHandle("KTDEP");
  HMODULE one = GetModuleHandle("KTONE");
  ASSERT_GE(dep, 32);
  EXPECT_EQ(events(), libmains(one, dep));
  EXPECT_EQ(GetModuleUsage(dep), 1);  // the program
  EXPECT_EQ(GetModuleUsage(one), 2);  // the program and KTDEP
  FreeLibrary(dep);
  EXPECT_EQ(GetModuleHandle("KTDEP"), 0);
  EXPECT_EQ(GetModuleUsage(one), 1);
  EXPECT_EQ(events(), libmains(one, dep) + "KTDEP:WEP:0;");
  EXPECT_EQ(CallOne(), 101) << "the program still has its copy";
  EXPECT_EQ(OnlyInOne(), 11);
}

}  // namespace
