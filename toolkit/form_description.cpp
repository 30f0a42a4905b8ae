#include "toolkit/form_description.h"

#include <charconv>
#include <functional>
#include <map>

#include "runtime/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/resource.h"
#include "toolkit/timer.h"

namespace {

// Every failure of the reader names the description's line.
[[noreturn]] void Fail(int line, const std::string& what) {
  throw EReadError("Window description, line " + std::to_string(line) + ": " + what);
}

}  // namespace

namespace form_description {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool IsName(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

std::string ParseText(std::string_view text, int line) {
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (i + 1 != text.size()) Fail(line, "text continues after its closing quote");
      return result;
    }
    if (c == '\\') {
      if (++i == text.size() || (text[i] != '"' && text[i] != '\\')) Fail(line, "unknown escape in text");
    }
    result += text[i];
  }
  Fail(line, "text without closing quote");
}

Set ParseSet(std::string_view text, int line) {
  if (text.back() != ']') Fail(line, "set without closing bracket");
  Set set;
  std::string_view inner = Trim(text.substr(1, text.size() - 2));
  while (!inner.empty()) {
    const auto comma = inner.find(',');
    const std::string_view member = Trim(inner.substr(0, comma));
    if (!IsName(member)) Fail(line, "bad set member '" + std::string(member) + "'");
    set.members.emplace_back(member);
    if (comma == std::string_view::npos) break;
    inner = inner.substr(comma + 1);
  }
  return set;
}

Value ParseValue(std::string_view text, int line) {
  if (text.empty()) Fail(line, "missing value");
  if (text[0] == '"') return ParseText(text, line);
  if (text[0] == '[') return ParseSet(text, line);
  if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) {
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) Fail(line, "bad number '" + std::string(text) + "'");
    return number;
  }
  const auto blank = text.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view className = text.substr(0, blank);
    const std::string_view fileName = Trim(text.substr(blank));
    if (!IsName(className) || fileName.empty() || fileName.find(' ') != std::string_view::npos) {
      Fail(line, "bad value '" + std::string(text) + "'");
    }
    return PictureFile{std::string(className), std::string(fileName)};
  }
  if (!IsName(text)) Fail(line, "bad value '" + std::string(text) + "'");
  return Identifier{std::string(text)};
}

Component ParseSectionHeader(std::string_view text, int line) {
  const auto colon = text.find(':');
  if (text.back() != ']' || colon == std::string_view::npos) Fail(line, "bad section header");
  const std::string_view name = Trim(text.substr(1, colon - 1));
  const std::string_view className = Trim(text.substr(colon + 1, text.size() - colon - 2));
  if (!IsName(name) || !IsName(className)) Fail(line, "bad section header");
  return Component{std::string(name), std::string(className), {}, line};
}

}  // namespace

Document Parse(std::string_view text) {
  Document document;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const auto end = text.find('\n');
    const std::string_view content = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (content.empty() || content[0] == '#') continue;
    if (content[0] == '[') {
      document.components.push_back(ParseSectionHeader(content, line));
      continue;
    }
    if (document.components.empty()) Fail(line, "property before the first section");
    const auto equals = content.find('=');
    if (equals == std::string_view::npos) Fail(line, "expected Name = value");
    const std::string_view name = Trim(content.substr(0, equals));
    if (!IsName(name)) Fail(line, "bad property name '" + std::string(name) + "'");
    document.components.back().properties.push_back(
        Property{std::string(name), ParseValue(Trim(content.substr(equals + 1)), line), line});
  }
  if (document.components.empty()) Fail(line, "no window in the description");
  return document;
}

}  // namespace form_description

namespace {

using form_description::Identifier;
using form_description::PictureFile;
using form_description::Property;
using form_description::Set;
using form_description::Value;

// Reads a property's value as one kind, failing loudly on any other.
class ValueReader {
 public:
  ValueReader(const Property& property, const std::string& className) : property_(property), className_(className) {}

  int Integer() const {
    const auto* number = std::get_if<long long>(&property_.value);
    if (number == nullptr || *number < INT32_MIN || *number > INT32_MAX) Fail("a whole number");
    return static_cast<int>(*number);
  }
  const std::string& Text() const {
    const auto* text = std::get_if<std::string>(&property_.value);
    if (text == nullptr) Fail("a text");
    return *text;
  }
  const std::string& Name() const {
    const auto* identifier = std::get_if<Identifier>(&property_.value);
    if (identifier == nullptr) Fail("a name");
    return identifier->name;
  }
  bool Boolean() const {
    const std::string& name = Name();
    if (name == "true") return true;
    if (name == "false") return false;
    Fail("true or false");
  }
  template <class Enum>
  Enum OneOf(std::initializer_list<std::pair<const char*, Enum>> names) const {
    const std::string& name = Name();
    for (const auto& [candidate, value] : names) {
      if (name == candidate) return value;
    }
    Fail("one of its known names");
  }
  TCursor Cursor() const { return OneOf<TCursor>({{"crDefault", TCursor::crDefault}, {"crNone", TCursor::crNone}}); }
  TColor Color() const {
    if (std::holds_alternative<long long>(property_.value)) return Integer();
    return OneOf<TColor>(
        {{"clNone", clNone}, {"clDefault", clDefault}, {"clWhite", clWhite}, {"clGray", clGray}, {"clBlack", clBlack}});
  }
  // The window's fonts are bold or regular; no other style is drawn.
  bool Bold() const {
    const auto* set = std::get_if<Set>(&property_.value);
    if (set == nullptr) Fail("a set");
    bool bold = false;
    for (const std::string& member : set->members) {
      if (member != "fsBold") Fail("a set of fsBold at most");
      bold = true;
    }
    return bold;
  }
  // A picture file beside the description, of the picture class expected.
  std::span<const unsigned char> PictureBytes(std::initializer_list<const char*> classNames) const {
    const auto* picture = std::get_if<PictureFile>(&property_.value);
    if (picture == nullptr) Fail("a picture");
    bool known = false;
    for (const char* className : classNames) known = known || picture->className == className;
    if (!known) Fail("a picture of a known class");
    const Resource* resource = FindResource(picture->fileName);
    if (resource == nullptr) {
      ::Fail(property_.line, "picture file " + picture->fileName + " is not in the program");
    }
    return resource->bytes;
  }
  const std::string& PictureClass() const { return std::get<PictureFile>(property_.value).className; }

  [[noreturn]] void Fail(const std::string& expected) const {
    ::Fail(property_.line, className_ + "." + property_.name + " must be " + expected);
  }

 private:
  const Property& property_;
  const std::string& className_;
};

template <class Target>
using PropertyTable = std::map<std::string, std::function<void(Target&, const ValueReader&)>>;

// The bounds every visual component stores.
template <class Target>
void AddBounds(PropertyTable<Target>& table) {
  table["Left"] = [](Target& c, const ValueReader& v) { c.SetLeft(v.Integer()); };
  table["Top"] = [](Target& c, const ValueReader& v) { c.SetTop(v.Integer()); };
  table["Width"] = [](Target& c, const ValueReader& v) { c.SetWidth(v.Integer()); };
  table["Height"] = [](Target& c, const ValueReader& v) { c.SetHeight(v.Integer()); };
  table["Cursor"] = [](Target& c, const ValueReader& v) { c.SetCursor(v.Cursor()); };
}

const TNotifyEvent& NotifyMethod(const TForm& form, const ValueReader& value) {
  const TNotifyEvent* method = form.FindNotifyMethod(value.Name());
  if (method == nullptr) value.Fail("a handler of " + std::string(form.ClassName()));
  return *method;
}

PropertyTable<TForm> FormProperties() {
  PropertyTable<TForm> table;
  AddBounds(table);
  table["ClientWidth"] = [](TForm& f, const ValueReader& v) { f.SetClientWidth(v.Integer()); };
  table["ClientHeight"] = [](TForm& f, const ValueReader& v) { f.SetClientHeight(v.Integer()); };
  table["Caption"] = [](TForm& f, const ValueReader& v) { f.SetCaption(v.Text()); };
  table["Color"] = [](TForm& f, const ValueReader& v) { f.SetColor(v.Color()); };
  table["BorderStyle"] = [](TForm& f, const ValueReader& v) {
    f.SetBorderStyle(
        v.OneOf<TBorderStyle>({{"bsNone", TBorderStyle::bsNone}, {"bsSizeable", TBorderStyle::bsSizeable}}));
  };
  table["Position"] = [](TForm& f, const ValueReader& v) {
    f.SetPosition(
        v.OneOf<TPosition>({{"poDesigned", TPosition::poDesigned}, {"poScreenCenter", TPosition::poScreenCenter}}));
  };
  table["Icon"] = [](TForm& f, const ValueReader& v) { f.SetIcon(v.PictureBytes({"TIcon"})); };
  table["OnCreate"] = [](TForm& f, const ValueReader& v) { f.OnCreate = NotifyMethod(f, v); };
  table["OnKeyPress"] = [](TForm& f, const ValueReader& v) {
    const TKeyPressEvent* method = f.FindKeyPressMethod(v.Name());
    if (method == nullptr) v.Fail("a key handler of " + std::string(f.ClassName()));
    f.OnKeyPress = *method;
  };
  // The version of the designer that wrote the description: no effect.
  table["LCLVersion"] = [](TForm&, const ValueReader& v) { v.Text(); };
  return table;
}

PropertyTable<TImage> ImageProperties() {
  PropertyTable<TImage> table;
  AddBounds(table);
  table["Stretch"] = [](TImage& i, const ValueReader& v) { i.SetStretch(v.Boolean()); };
  table["Proportional"] = [](TImage& i, const ValueReader& v) { i.SetProportional(v.Boolean()); };
  table["Center"] = [](TImage& i, const ValueReader& v) { i.SetCenter(v.Boolean()); };
  table["Visible"] = [](TImage& i, const ValueReader& v) { i.SetVisible(v.Boolean()); };
  table["Picture"] = [](TImage& i, const ValueReader& v) {
    const auto bytes = v.PictureBytes({"TPortableNetworkGraphic", "TJPEGImage"});
    i.Picture().LoadFromData(v.PictureClass(), bytes);
  };
  return table;
}

PropertyTable<TLabel> LabelProperties() {
  PropertyTable<TLabel> table;
  AddBounds(table);
  table["Caption"] = [](TLabel& l, const ValueReader& v) { l.SetCaption(v.Text()); };
  table["Color"] = [](TLabel& l, const ValueReader& v) { l.SetColor(v.Color()); };
  table["Font.Color"] = [](TLabel& l, const ValueReader& v) { l.Font().SetColor(v.Color()); };
  table["Font.Height"] = [](TLabel& l, const ValueReader& v) { l.Font().SetHeight(v.Integer()); };
  table["Font.Name"] = [](TLabel& l, const ValueReader& v) { l.Font().SetName(v.Text()); };
  table["Font.Style"] = [](TLabel& l, const ValueReader& v) {
    if (v.Bold()) {
      l.Font().SetStyle({TFontStyle::fsBold});
    } else {
      l.Font().SetStyle({});
    }
  };
  table["ParentColor"] = [](TLabel& l, const ValueReader& v) { l.SetParentColor(v.Boolean()); };
  table["ParentFont"] = [](TLabel& l, const ValueReader& v) { l.SetParentFont(v.Boolean()); };
  table["Transparent"] = [](TLabel& l, const ValueReader& v) { l.SetTransparent(v.Boolean()); };
  table["Visible"] = [](TLabel& l, const ValueReader& v) { l.SetVisible(v.Boolean()); };
  table["AutoSize"] = [](TLabel& l, const ValueReader& v) { l.SetAutoSize(v.Boolean()); };
  table["ShowAccelChar"] = [](TLabel& l, const ValueReader& v) { l.SetShowAccelChar(v.Boolean()); };
  return table;
}

PropertyTable<TTimer> TimerProperties() {
  PropertyTable<TTimer> table;
  table["Interval"] = [](TTimer& t, const ValueReader& v) { t.SetInterval(v.Integer()); };
  table["Enabled"] = [](TTimer& t, const ValueReader& v) { t.SetEnabled(v.Boolean()); };
  table["OnTimer"] = [](TTimer& t, const ValueReader& v) {
    t.OnTimer = NotifyMethod(static_cast<const TForm&>(*t.Owner()), v);
  };
  // Where the designer showed the timer: no effect.
  table["Left"] = [](TTimer&, const ValueReader& v) { v.Integer(); };
  table["Top"] = [](TTimer&, const ValueReader& v) { v.Integer(); };
  return table;
}

template <class Target>
void AssignProperties(Target& target, const form_description::Component& stored, const PropertyTable<Target>& table) {
  for (const Property& property : stored.properties) {
    const ValueReader value(property, stored.className);
    const auto setter = table.find(property.name);
    if (setter == table.end()) value.Fail("a property " + stored.className + " has");
    setter->second(target, value);
  }
}

// Creates a component of the stored class on the form, with its properties.
TComponent& CreateComponent(TForm& form, const form_description::Component& stored) {
  TComponent* component = nullptr;
  auto create = [&](auto* created, const auto& table) {
    component = created;
    created->SetName(stored.name);
    created->BeginLoading();
    AssignProperties(*created, stored, table);
  };
  if (stored.className == "TImage") {
    static const auto table = ImageProperties();
    create(new TImage(&form), table);
  } else if (stored.className == "TLabel") {
    static const auto table = LabelProperties();
    create(new TLabel(&form), table);
  } else if (stored.className == "TTimer") {
    static const auto table = TimerProperties();
    create(new TTimer(&form), table);
  } else {
    Fail(stored.line, "unknown class " + stored.className);
  }
  if (!form.BindField(stored.name, component)) {
    Fail(stored.line, std::string(form.ClassName()) + " has no field " + stored.name + " of class " + stored.className);
  }
  return *component;
}

}  // namespace

void LoadFormDescription(TForm& form, std::string_view text) {
  const form_description::Document document = form_description::Parse(text);
  const form_description::Component& window = document.components.front();
  if (window.className != form.ClassName()) {
    Fail(window.line, "describes " + window.className + ", not " + form.ClassName());
  }
  form.SetName(window.name);
  form.BeginLoading();
  static const auto formTable = FormProperties();
  AssignProperties(form, window, formTable);

  std::vector<TComponent*> loaded;
  for (std::size_t i = 1; i < document.components.size(); ++i) {
    loaded.push_back(&CreateComponent(form, document.components[i]));
  }
  // Fonts settle and timers start counting only now, in creation order.
  for (TComponent* component : loaded) component->Loaded();
  form.Loaded();
}
