// The input window of gets: one line of at most 255 characters under the prompt as caption
// ("GETS" when the prompt is empty). OK (Enter) and a close request both answer with what was
// typed; Cancel (Escape) is ignored.
#pragma once

#include <string>
#include <string_view>

#include "runtime/host/frontend.h"
#include "runtime/host/ok_only_dialog.h"

class QLineEdit;

namespace zintra {

class InputWindow : public OkOnlyDialog {
  public:
    static constexpr int kTextLimit = static_cast<int>(kInputTextLimit);

    InputWindow(std::u16string_view prompt, QWidget* parent);

    std::u16string answer() const;
    QLineEdit& edit() { return *m_edit; }

  private:
    QLineEdit* m_edit;
};

}  // namespace zintra
