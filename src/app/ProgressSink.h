#pragma once

namespace updatedeck {

// Where a long run reports how far it got: the progress bar of the main window, a line on
// standard error in the command-line program, a record in tests. Workers may call it from their
// own thread; the window's implementation hands the call to its own thread.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetPosition(int position) = 0;
};

// For callers that have no progress to show.
class NullProgressSink : public ProgressSink {
  public:
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPosition(int) override {}
};

}  // namespace updatedeck
