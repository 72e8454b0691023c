// The object model of the window class layer that every platform shares.
#include <algorithm>

#include "forms.h"
#include "user_locale.h"

namespace forms {

TApplication* Application = nullptr;

void TApplication::Initialize() { ReadFormatSettings(); }

void TApplication::ReadFormatSettings() { formatSettings_ = ReadUserFormatSettings(); }

// Only windowed controls can take the focus. stable_sort keeps the creation order among equal
// TabOrder values.
std::vector<TWinControl*> TForm::TabOrderList() const
{
  std::vector<TWinControl*> list;
  for (const auto& control : controls_)
    if (auto* windowed = dynamic_cast<TWinControl*>(control.get())) list.push_back(windowed);
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return list;
}

void TForm::SelectNext(const TWinControl* current, bool forward)
{
  const std::vector<TWinControl*> list = TabOrderList();
  if (list.empty()) return;
  const auto found = std::find(list.begin(), list.end(), current);
  // A null current control, or one outside the list, starts from the first control going forward
  // or the last going back.
  if (found == list.end()) {
    (forward ? list.front() : list.back())->SetFocus();
    return;
  }
  const auto index = static_cast<std::size_t>(found - list.begin());
  // Adding size - 1 instead of subtracting 1 keeps the unsigned index from wrapping: back from
  // index 0 of 3 gives 2.
  const std::size_t next = forward ? (index + 1) % list.size() : (index + list.size() - 1) % list.size();
  list[next]->SetFocus();
}

void TForm::FocusActiveControl()
{
  if (activeControl_ != nullptr) {
    activeControl_->SetFocus();
    return;
  }
  // With no control entered yet, the first control in tab order gets the focus.
  SelectNext(nullptr, true);
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
  // Loaded runs before the form joins forms_, so during its own Loaded the form is not yet in
  // Forms().
  form->Loaded();
  forms_.push_back(std::move(form));
}

}  // namespace forms
