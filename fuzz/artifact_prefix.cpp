// Linked into every libFuzzer program of the fuzz build: unless the command line names a place
// with -artifact_prefix, what a run finds (crash-*, leak-*, timeout-*, oom-*, slow-unit-* files)
// goes to build/fuzz/artifacts of the tree, never to the folder the program was started in, so a
// program run by hand from the tree's root leaves nothing there. libFuzzer reads its flags after
// this call, from the argument list as it leaves it.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view flag = "-artifact_prefix=";
  for (int i = 1; i < *argc; ++i) {
    if (std::string_view((*argv)[i]).starts_with(flag)) return 0;
  }
  const std::filesystem::path folder = std::filesystem::path(KESTRUM_TOP) / "build" / "fuzz" / "artifacts";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  static std::string prefix = std::string(flag) + (folder / "").string();
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, prefix.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}
