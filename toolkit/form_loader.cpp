#include "toolkit/form_loader.h"

#include <functional>
#include <map>

#include "runtime/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/form_description.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/resource.h"
#include "toolkit/timer.h"

// Decides what ConstructForm does when a form has no stored description: false goes on with the
// form as it was constructed, true raises EResNotFound.
bool RequireDerivedFormResource = false;

namespace {

using form_description::Fail;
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
    // The range is checked before the cast, so 3000000000 fails instead of turning into a negative
    // int.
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
  // Takes unquoted words only: a quoted "true" is a text and already fails in Name().
  bool Boolean() const {
    const std::string& name = Name();
    if (name == "true") return true;
    if (name == "false") return false;
    Fail("true or false");
  }
  // Looks the name up in the caller's list by exact, case-sensitive comparison. Fail does not
  // return, so no value is needed after the loop.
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
    // A number is used as the colour value itself; anything else must be one of the names listed
    // here.
    if (std::holds_alternative<long long>(property_.value)) return Integer();
    return OneOf<TColor>(
        {{"clNone", clNone}, {"clDefault", clDefault}, {"clWhite", clWhite}, {"clGray", clGray}, {"clBlack", clBlack}});
  }
  // The window's fonts are bold or regular; no other style is drawn.
  bool Bold() const {
    const auto* set = std::get_if<Set>(&property_.value);
    if (set == nullptr) Fail("a set");
    // An empty set means regular, and fsBold named twice is still just bold.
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
    // The file is looked up among the embedded resources, not on disk. The result is a view of the
    // resource's bytes, not a copy.
    const Resource* resource = FindResource(picture->fileName);
    if (resource == nullptr) {
      form_description::Fail(property_.line, "picture file " + picture->fileName + " is not in the program");
    }
    return resource->bytes;
  }
  // std::get throws bad_variant_access on another kind of value, so call PictureBytes first: it
  // checks the kind and names the line.
  const std::string& PictureClass() const { return std::get<PictureFile>(property_.value).className; }

  // Gives messages such as "TLabel.Font.Height must be a whole number". This member hides
  // form_description::Fail inside the class, so calls to that one must be qualified.
  [[noreturn]] void Fail(const std::string& expected) const {
    form_description::Fail(property_.line, className_ + "." + property_.name + " must be " + expected);
  }

 private:
  // References, not copies: a reader must not outlive the parsed document. AssignProperties makes
  // a new one for each property.
  const Property& property_;
  const std::string& className_;
};

template <class Target>
using PropertyTable = std::map<std::string, std::function<void(Target&, const ValueReader&)>>;

// The bounds every visual component stores.
template <class Target>
void AddBounds(PropertyTable<Target>& table) {
  // The form uses these setters too; its own ones call ApplyGeometry, which does nothing while the
  // form is hidden.
  table["Left"] = [](Target& c, const ValueReader& v) { c.SetLeft(v.Integer()); };
  table["Top"] = [](Target& c, const ValueReader& v) { c.SetTop(v.Integer()); };
  table["Width"] = [](Target& c, const ValueReader& v) { c.SetWidth(v.Integer()); };
  table["Height"] = [](Target& c, const ValueReader& v) { c.SetHeight(v.Integer()); };
  table["Cursor"] = [](Target& c, const ValueReader& v) { c.SetCursor(v.Cursor()); };
}

// A name that was not published stops the load here, so an event is not silently left unbound. The
// reference points to the method held by the form; callers copy it into their event.
const TNotifyEvent& NotifyMethod(const TForm& form, const ValueReader& value) {
  const TNotifyEvent* method = form.FindNotifyMethod(value.Name());
  if (method == nullptr) value.Fail("a handler of " + std::string(form.ClassName()));
  return *method;
}

PropertyTable<TForm> FormProperties() {
  PropertyTable<TForm> table;
  AddBounds(table);
  // Sets the same width as Width does, so if both are stored, the later line decides.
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
  // Only stored here. FinishCreation calls it, when the components exist and their fields are
  // filled.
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
    // Every component of a description is made on its form (CreateComponent).
    static_cast<TForm*>(i.Host())->LoadStoredPicture(i.Picture(), v.PictureClass(), bytes);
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
  // Whether the designer took the window's colour and font: the label's
  // own are always stored, so no effect.
  table["ParentColor"] = [](TLabel&, const ValueReader& v) { v.Boolean(); };
  // The value is read although it is not used, so that anything but true or false still fails.
  table["ParentFont"] = [](TLabel&, const ValueReader& v) { v.Boolean(); };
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
    // The handler is a method of the form, not of the timer. The cast relies on CreateComponent,
    // which passes the form as the owner of a new timer.
    t.OnTimer = NotifyMethod(static_cast<const TForm&>(*t.Owner()), v);
  };
  // Where the designer showed the timer: no effect.
  table["Left"] = [](TTimer&, const ValueReader& v) { v.Integer(); };
  table["Top"] = [](TTimer&, const ValueReader& v) { v.Integer(); };
  return table;
}

// Applies the properties in stored order, so of two lines with the same name the later one is
// applied last. An unknown name is an error, not skipped: "TTimer.Caption must be a property
// TTimer has".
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
  // Generic because a table's setters take the concrete class, while binding needs just the
  // TComponent pointer kept here.
  auto create = [&](auto* created, const auto& table) {
    component = created;
    created->SetName(stored.name);
    // Must come before the properties: the loading it begins is ended by Loaded() in
    // LoadFormDescription. An Enabled line may thus stand before the Interval line without
    // starting the timer too early.
    created->BeginLoading();
    AssignProperties(*created, stored, table);
  };
  if (stored.className == "TImage") {
    // The table is built when the first TImage is loaded and then reused, also for other forms.
    // The other classes do the same.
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
  // Fills the form's published field of that name. It fails when there is no such field, or when
  // the field has another type, such as a TImage field for a stored TLabel.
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
  form.StartCreationWork();
}

void ConstructForm(TForm& form, bool applicationScaled) {
  const Resource* description = FindResource(std::string(form.ClassName()) + ".form");
  if (!description && RequireDerivedFormResource) {
    throw EResNotFound(std::string("Form resource ") + form.ClassName() +
                       " not found. For resourceless forms CreateNew constructor must be used. "
                       "See the global variable RequireDerivedFormResource.");
  }
  std::optional<std::string_view> text;
  if (description) text.emplace(reinterpret_cast<const char*>(description->bytes.data()), description->bytes.size());
  ConstructForm(form, text, applicationScaled);
}

void ConstructForm(TForm& form, std::optional<std::string_view> description, bool applicationScaled) {
  form.BeginCreation();
  if (description) {
    try {
      LoadFormDescription(form, *description);
    } catch (...) {
      form.AbandonCreation();
      throw;
    }
  }
  form.FinishCreation(applicationScaled);
}
