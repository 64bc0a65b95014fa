#include "lift_label.h"

#include <array>
#include <cassert>

#include "motion.h"
#include "path.h"

namespace artwork {
namespace {

constexpr char kWords[] = "Max Lift";
// Column of the words' first ink, the slanted M's foot: the words end a column short of the
// value field.
constexpr int kWordsLeft = 68;
constexpr int kBaseline = 73;        // row of the capitals' feet
constexpr double kFieldLeft = 104;   // column where the value field begins
constexpr double kFieldRight = 135;  // column where the empty field ends
constexpr double kUnderlineRow = 76;
constexpr double kWholePartEnd = 123;  // column where the empty field's first underline ends
constexpr Point kEmptyFieldPoint{125, 73};
constexpr double kTenthsStart = 126;  // column where the empty field's second underline begins
// A value below 10 keeps the field's first 11 pixels of underline in front of it.
constexpr double kShortValueUnderlineEnd = 114;

struct LabelValue {
  const char* text;  // one decimal place
  int first_step;    // the value shows from this step to the end of the turn
};

constexpr std::array<LabelValue, kLiftSettings> kLeftValues{
    {{"11.0", 13}, {"7.7", 13}, {"7.7", 13}, {"7.7", 13}}};
constexpr std::array<LabelValue, kLiftSettings> kRightValues{
    {{"12.3", 13}, {"7.5", 13}, {"4.0", 14}, {"1.6", 14}}};

std::optional<std::string> value_at(const std::array<LabelValue, kLiftSettings>& values,
                                    int lift_setting, int step) {
  assert(lift_setting >= 0 && lift_setting < kLiftSettings && "lift setting 0 to 3");
  const LabelValue& value = values[static_cast<std::size_t>(lift_setting)];
  if (step < value.first_step) {
    return std::nullopt;
  }
  return std::string(value.text);
}

void underline(const Pen& pen, double from, double to) {
  pen.line(Path({from, kUnderlineRow}).line_to({to, kUnderlineRow}).open());
}

}  // namespace

std::optional<std::string> left_lift_value(int lift_setting, int step) {
  return value_at(kLeftValues, lift_setting, step);
}

std::optional<std::string> right_lift_value(int lift_setting, int step) {
  return value_at(kRightValues, lift_setting, step);
}

void draw_lift_label(const Pen& pen, const Typesetter& typesetter,
                     const std::optional<std::string>& value) {
  const SetText& words = typesetter.set(kWords, kBaseline);
  pen.pixels(words.pixels(kWordsLeft - words.first_ink()));
  if (!value) {
    underline(pen, kFieldLeft, kWholePartEnd);
    pen.dot(kEmptyFieldPoint);
    underline(pen, kTenthsStart, kFieldRight);
    return;
  }
  // The value's decimal point stands where the empty field's does.
  const std::size_t point = value->find('.');
  if (point == 1) {
    underline(pen, kFieldLeft, kShortValueUnderlineEnd);
  }
  const SetText& text = typesetter.set(*value, kBaseline);
  pen.pixels(text.pixels(static_cast<int>(kEmptyFieldPoint.x) - text.ink_middle(point)));
}

}  // namespace artwork
