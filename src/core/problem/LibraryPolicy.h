#pragma once

#include <string>
#include <vector>

namespace karven {

// Seam: may the libraries named in a problem file be loaded? Asked once per file
// with every path the file names (libraries run code of their own).
class LibraryPolicy {
 public:
  virtual ~LibraryPolicy() = default;
  virtual bool MayLoadLibraries(const std::string& file, const std::vector<std::string>& paths) = 0;
};

// A fixed answer: the CLI's --trust-libraries, and the tests.
class FixedLibraryPolicy : public LibraryPolicy {
 public:
  explicit FixedLibraryPolicy(bool allow) : allow_(allow) {}
  bool MayLoadLibraries(const std::string&, const std::vector<std::string>&) override {
    return allow_;
  }

 private:
  bool allow_;
};

}  // namespace karven
