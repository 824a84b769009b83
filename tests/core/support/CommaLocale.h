#pragma once

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace karven::test {

// Switches LC_NUMERIC, for the life of the object, to a locale whose decimal
// mark is ",", as a windowed program does when it takes the user's locale.
// When no such locale is installed, de_DE is compiled with localedef into a
// temporary directory named by LOCPATH. active() is false when neither works.
class CommaLocale {
 public:
  CommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = current != nullptr ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (Use(name)) return;
    if (Compile()) Use("de_DE.UTF-8");
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    if (!dir_.empty()) {
      unsetenv("LOCPATH");
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool Use(const char* name) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
    active_ = std::localeconv()->decimal_point[0] == ',';
    if (!active_) std::setlocale(LC_NUMERIC, previous_.c_str());
    return active_;
  }
  bool Compile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists("/usr/share/i18n/locales/de_DE", ec)) return false;
    std::string pattern = (fs::temp_directory_path() / "karven-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    dir_ = pattern;
    const fs::path target = dir_ / "de_DE.UTF-8";
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + target.string() + "' >/dev/null 2>&1";
    // localedef may report warnings by its exit code and still write the locale.
    (void)std::system(command.c_str());
    if (!fs::exists(target / "LC_NUMERIC", ec)) return false;
    setenv("LOCPATH", dir_.c_str(), 1);
    return true;
  }

  std::string previous_;
  std::filesystem::path dir_;
  bool active_ = false;
};

}  // namespace karven::test
