// The hand-over from znrun to znrun-qt, the runtime built with the GUI toolkit, for every run
// that may need it: window mode, a screenshot, the desktop's screen size, or an applet that can
// call a built-in the plain libraries do not have. znrun-qt lives in ../libexec/zintra/ from
// znrun's own folder, both in the build tree and where it is installed.
#pragma once

namespace zintra {

// Replaces this process with znrun-qt and the same arguments and environment, before anything
// was read or written; returns only when that fails, after saying why on standard error, with
// the exit code for it.
int startWindowRuntime(char** argv);

}  // namespace zintra
