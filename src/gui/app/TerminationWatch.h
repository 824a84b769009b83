#pragma once

#include <QObject>

class QSocketNotifier;

namespace karven::gui {

// SIGTERM and SIGHUP for the window program, as a logout, `kill` or a closed
// terminal send them: while the watch lives, the first one is handed to the
// event loop as terminationRequested() (the handler only writes a byte into
// a pipe that a socket notifier reads; nothing else is safe in a handler),
// and a second one ends the program at once by its usual action. One watch at
// a time; the previous handlers come back when it is destroyed.
class TerminationWatch : public QObject {
  Q_OBJECT

 public:
  explicit TerminationWatch(QObject* parent = nullptr);
  ~TerminationWatch() override;
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  // Whether the handlers are installed (a pipe could be made).
  bool Installed() const { return notifier_ != nullptr; }

 signals:
  void terminationRequested(int signal);

 private:
  void OnReadable();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace karven::gui
