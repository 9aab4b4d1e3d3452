#pragma once
// A search field on a bar: a rounded text field with a placeholder and a magnifier, whose text changes reach
// the delegate's searchBarTextDidChange as the viewer types (text set by the program does not). The text field
// inside is the first TextField among the bar's subviews, so callers may style it.

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual void searchBarTextDidChange(SearchBar&, const std::string& text) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
};

enum class SearchBarIcon { Search, Clear };

class SearchBar : public View {
 public:
  SearchBar();
  explicit SearchBar(const Rect& frame);
  ~SearchBar() override;
  std::string className() const override { return "SearchBar"; }

  std::string text() const;
  void setText(const std::string& text);
  std::optional<std::string> placeholder() const;
  void setPlaceholder(std::optional<std::string> p);
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool v) { translucent_ = v; }
  // Moves the magnifier (and the text after it) by the offset.
  void setPositionAdjustmentForSearchBarIcon(Size offset, SearchBarIcon icon);
  Size positionAdjustmentForSearchBarIcon(SearchBarIcon icon) const;
  std::shared_ptr<TextField> searchField();

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  Size intrinsicContentSize() const override { return {kViewNoIntrinsicMetric, 56}; }

 private:
  class Field;
  class FieldDelegate;
  void setUp();
  void attachField();
  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextFieldDelegate> fieldDelegate_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::optional<Color> barTint_;
  bool translucent_ = true;
  Size iconOffset_;
};

}  // namespace ui
