#include "svg/svgreader.h"

// The traversal below takes more named parameters than Boost allows by default.
#define BOOST_PARAMETER_MAX_ARITY 12

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// svgpp reports through its error policy; the one below never throws, but the
// library's own parsers may (a bad_alloc, a Boost exception): ReadSvg catches them
// where the library is entered.
#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>
#include <svgpp/utility/arc_endpoint_to_center.hpp>

#include "hpgl/chardraw.h"
#include "hpgl/stroke_glyphs.h"
#include "platform/l10n.h"
#include "plotting/pen_colours.h"
#include "svg/convexclip.h"
#include "svg/svgdash.h"
#include "svg/svgpens.h"
#include "svg/svgstylesheet.h"
#include "svg/svgtextlayout.h"

namespace {

using namespace svgpp;

// The page's user unit: a CSS pixel, 96 to the inch.
constexpr double kMmPerPx = 25.4 / 96;
// Further from the page than this (10 km) a point is taken for an overflow.
constexpr double kFar = 1e7;
// A curve is cut into at most this many chords: a curve needing more would be
// kilometres across, far off any sheet.
constexpr int kMaxChords = 4096;
// Deeper than any drawing nests its groups; libxml2 itself stops at 256 levels
// only in a document it reads with its own bounds.
constexpr int kMaxDepth = 256;
// A filled subpath enclosing less than this (mm², twice over) is a line: its
// points lie on one another's chords, and closing it would draw it again.
constexpr double kNoArea = 1e-6;

constexpr const char* kTooManyPoints = N_("слишком много точек, более 8 миллионов");
constexpr const char* kBrokenOff = N_("чтение прервано");
constexpr const char* kDashTooFine = N_("штриховка линии слишком мелкая, линия начерчена сплошной");

// How the time of a reading parts between the XML parser and the traversal
// (about 1 to 3 on a document of plain paths), for the share a caller is told;
// and how often each asks whether to go on.
constexpr double kParsedShare = 0.25;
constexpr int kAskEveryBytes = 1 << 20;
constexpr long kAskEveryElements = 1 << 12;
constexpr const char* kOwnAncestor = N_("ссылка use на свой элемент или его предка пропущена: ");

using Matrix = std::array<double, 6>;  // a b c d e f: x' = a x + c y + e, y' = b x + d y + f

constexpr Matrix kIdentity = {1, 0, 0, 1, 0, 0};

// p after m: the point goes through m first.
Matrix Then(const Matrix& p, const Matrix& m) {
  return {p[0] * m[0] + p[2] * m[1], p[1] * m[0] + p[3] * m[1],
          p[0] * m[2] + p[2] * m[3], p[1] * m[2] + p[3] * m[3],
          p[0] * m[4] + p[2] * m[5] + p[4], p[1] * m[4] + p[3] * m[5] + p[5]};
}

SvgPoint Apply(const Matrix& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// The matrix from user units to the page's mm, of m from user units to px.
Matrix ToPage(const Matrix& m) { return Then({kMmPerPx, 0, 0, kMmPerPx, 0, 0}, m); }

struct Paint {
  enum class Kind { None, Colour, Current, Other };
  Kind kind;
  int rgb;
};

constexpr int kWhite = 0xffffff;

// The properties an element hands down to its children, and its own.
struct Style {
  Paint stroke{Paint::Kind::None, 0};
  Paint fill{Paint::Kind::Colour, 0};
  int color = 0;
  double strokeWidth = 1;
  double strokeOpacity = 1, fillOpacity = 1;
  double opacity = 1;  // the product of the element's and its ancestors'
  bool hidden = false;
  int layerPen = -1;
  int layer = -1;  // the Inkscape layer the element is in, in SvgContent::layers
  double fontSize = 16;  // in user units
  SvgAnchor anchor = SvgAnchor::Start;
  std::string family;
  double letterSpacing = 0, wordSpacing = 0;  // added to each advance, to a blank's
  std::vector<double> dashes;  // as SvgDashArray settles them; empty for a solid stroke
  double dashOffset = 0;
};

enum class Kind { Other, Group, Shape, Line, Use, Switch, Text, Tspan, TextPath };

// An element's own overflow (it is not inherited): unset, a new viewport's
// content is clipped to it, as SVG's user agent style sheet has it.
enum class Overflow { Unset, Visible, Hidden };

struct Frame {
  Matrix m = kIdentity;
  Style style;
  factory::length::unitless<> lengths;
  Kind kind = Kind::Other;
  xmlNode* node = nullptr;
  bool skip = false;  // nothing of it is drawn (display:none, an error in it)
  bool root = false;
  bool rootTranslate = false;  // the outermost svg's x and y, which do not apply
  bool switchDone = false;
  Overflow overflow = Overflow::Unset;
  // What the element's strokes are clipped to, in page mm; null for nothing
  // but the sheet.
  std::shared_ptr<const ConvexClip> clip;
  std::string clipPath;  // the id its clip-path names, until it is applied
  bool textOpen = false;  // its lists are open in the text's layout
  double useX = 0, useY = 0;
  std::optional<double> useWidth, useHeight;
};

std::string_view Text(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// An attribute by local name in any namespace (or none), as libxml2 holds it.
std::string Attribute(xmlNode* node, const char* name, const char* ns = nullptr) {
  for (xmlAttr* a = node->properties; a; a = a->next) {
    if (Text(a->name) != name) continue;
    if (ns && !(a->ns && Text(a->ns->href) == ns)) continue;
    if (!ns && a->ns && Text(a->ns->href) != "http://www.w3.org/1999/xlink") continue;
    xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  }
  return {};
}

constexpr const char* kInkscape = "http://www.inkscape.org/namespaces/inkscape";

long LineOf(xmlNode* node) { return node ? xmlGetLineNo(node) : 0; }

constexpr const char* kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kBlanks) + 1 - from);
}

// A word of CSS's font shorthand that is its size: a length with its unit, a
// percentage or a keyword; a bare number is a weight.
bool FontSizeWord(std::string_view w) {
  static constexpr std::string_view kKeywords[] = {"xx-small", "x-small", "small", "medium", "large",
                                                   "x-large", "xx-large", "larger", "smaller"};
  if (std::find(std::begin(kKeywords), std::end(kKeywords), w) != std::end(kKeywords)) return true;
  const std::size_t digits = w.find_first_not_of("+0123456789.");
  return digits > 0 && digits != std::string_view::npos && w.find_first_of("0123456789") < digits;
}

// CSS's font shorthand ("italic bold 10px/1.2 'DejaVu Sans', sans-serif"), which
// the traversal does not read, as its size and families in longhand; empty when
// it names no size (a system font, inherit).
std::string FontLonghands(std::string_view v) {
  for (std::size_t at = 0;;) {
    at = v.find_first_not_of(kBlanks, at);
    if (at == std::string_view::npos) return {};
    // A word is at least its first character: a '/' away from a size ends none.
    const std::size_t end = std::min(v.find_first_of(" \t\r\n/", at + 1), v.size());
    const std::string_view word = v.substr(at, end - at);
    at = end;
    if (!FontSizeWord(word)) continue;
    std::string_view rest = Trimmed(v.substr(at));
    if (!rest.empty() && rest[0] == '/') {  // a line height, then the families
      rest = Trimmed(rest.substr(1));
      rest = Trimmed(rest.substr(std::min(rest.find_first_of(kBlanks), rest.size())));
    }
    std::string longhands = "font-size:" + std::string(word);
    if (!rest.empty()) longhands += ";font-family:" + std::string(rest);
    return longhands;
  }
}

// A font shorthand of the element's style attribute (its sheets' rules already
// among them) as the longhands in its place, where a later longhand still wins
// over it.
void ExpandFontShorthand(xmlNode* n) {
  static const xmlChar* const kStyle = reinterpret_cast<const xmlChar*>("style");
  xmlChar* raw = xmlGetNoNsProp(n, kStyle);
  if (!raw) return;
  const std::string style = reinterpret_cast<const char*>(raw);
  xmlFree(raw);
  if (style.find("font") == std::string::npos) return;
  std::string expanded;
  bool changed = false;
  for (std::size_t at = 0; at <= style.size();) {
    std::size_t end = at;
    for (char quote = 0; end < style.size() && (quote || style[end] != ';'); ++end)
      if (style[end] == '"' || style[end] == '\'') quote = quote == style[end] ? 0 : quote ? quote : style[end];
    const std::string_view decl(style.data() + at, end - at);
    const std::size_t colon = decl.find(':');
    std::string longhands;
    if (colon != std::string_view::npos && Trimmed(decl.substr(0, colon)) == "font")
      longhands = FontLonghands(decl.substr(colon + 1));
    if (!expanded.empty()) expanded += ';';
    expanded += longhands.empty() ? std::string(decl) : longhands;
    changed = changed || !longhands.empty();
    at = end + 1;
  }
  if (changed) xmlSetProp(n, kStyle, reinterpret_cast<const xmlChar*>(expanded.c_str()));
}

class Reader;

template <class ParentContext, class ElementTag>
class EnterElement : boost::noncopyable {
 public:
  typedef ParentContext type;
  EnterElement(ParentContext& c, xmlNode* const& node) : context(c) {
    context.Enter(ElementTag(), node);
  }
  type& get() const { return context; }
  void on_exit_element() const { context.on_exit_element(); }

 private:
  type& context;
};

struct EnterElements {
  template <class ParentContext, class ElementTag>
  struct apply {
    typedef EnterElement<ParentContext, ElementTag> type;
  };
};

// Elements without a namespace are taken for SVG, as a hand-written file often
// has them; elements of other namespaces (Inkscape's, metadata) are passed over.
struct XmlElements : policy::xml::element_iterator<xmlNode*> {
  static bool Ours(xmlNode* e) {
    return !e->ns || Text(e->ns->href) == "http://www.w3.org/2000/svg";
  }
  template <bool TextsAlso>
  static void Next(iterator_type& e) {
    for (; e; e = e->next) {
      if (e->type == XML_ELEMENT_NODE && Ours(e)) return;
      if (TextsAlso && (e->type == XML_TEXT_NODE || e->type == XML_CDATA_SECTION_NODE)) return;
    }
  }
  static void advance_element(iterator_type& e) {
    e = e->next;
    Next<false>(e);
  }
  static void advance_element_or_text(iterator_type& e) {
    e = e->next;
    Next<true>(e);
  }
  static iterator_type get_child_elements(iterator_type e) {
    iterator_type c = e->children;
    Next<false>(c);
    return c;
  }
  static iterator_type get_child_elements_and_texts(iterator_type e) {
    iterator_type c = e->children;
    Next<true>(c);
    return c;
  }
  // The text of a text node, where it lies (the library's own copy would be
  // freed before it is used).
  static element_text_type get_text(iterator_type e) {
    return boost::as_literal(e->content ? reinterpret_cast<const char*>(e->content) : "");
  }
};

template <class Context>
struct Lenient : policy::error::raise_exception<Context> {
  template <class XMLElement, class ElementName>
  static bool unknown_element(Context const&, XMLElement const&, ElementName const&) {
    return true;
  }
  template <class XMLAttribute, class AttributeName, class Namespace>
  static bool unknown_attribute(Context const&, XMLAttribute const&, AttributeName const&,
                                Namespace, tag::source::attribute) {
    return true;
  }
  template <class XMLAttribute, class AttributeName>
  static bool unknown_attribute(Context const&, XMLAttribute const&, AttributeName const&,
                                tag::source::css) {
    return true;
  }
  static bool unexpected_attribute(Context const&, detail::attribute_id, tag::source::attribute) {
    return true;
  }
  template <class XMLElement>
  static bool unexpected_element(Context const&, XMLElement const&) {
    return true;
  }
  template <class AttributeTag>
  static bool required_attribute_not_found(Context const& c, AttributeTag) {
    const_cast<Context&>(c).Drop();
    return true;
  }
  template <class AttributeTag, class AttributeValue>
  static bool parse_failed(Context const& c, AttributeTag, AttributeValue const&) {
    const_cast<Context&>(c).Invalid(attribute_name<char>::get<AttributeTag>());
    return true;
  }
  // A dash array read only in part would be another pattern: it is taken as
  // not given.
  template <class AttributeValue>
  static bool parse_failed(Context const& c, tag::attribute::stroke_dasharray, AttributeValue const&) {
    const_cast<Context&>(c).InvalidDashes();
    return true;
  }
  template <class AttributeTag>
  static bool negative_value(Context const& c, AttributeTag) {
    const_cast<Context&>(c).Negative(attribute_name<char>::get<AttributeTag>());
    return true;
  }
};

template <class Context>
struct Control {
  static bool proceed_to_element_content(Context& c) { return c.GoIn(); }
  static bool proceed_to_next_child(Context& c) { return c.GoOn(); }
  template <class XMLElement>
  static bool process_child(Context&, XMLElement&) {
    return true;
  }
};

// Absolute coordinates, no shorthands, quadratic curves raised to cubic ones
// (exactly); elliptical arcs kept, to be flattened as arcs.
struct PathEvents {
  static const bool absolute_coordinates_only = true;
  static const bool no_ortho_line_to = true;
  static const bool no_quadratic_bezier_shorthand = true;
  static const bool no_cubic_bezier_shorthand = true;
  static const bool quadratic_bezier_as_cubic = true;
  static const bool arc_as_cubic_bezier = false;
};

typedef boost::mpl::set<tag::element::svg, tag::element::g, tag::element::a, tag::element::switch_,
                        tag::element::path, tag::element::rect, tag::element::circle,
                        tag::element::ellipse, tag::element::line, tag::element::polyline,
                        tag::element::polygon, tag::element::use_, tag::element::text,
                        tag::element::tspan, tag::element::textPath>::type Drawn;

typedef boost::mpl::insert<Drawn, tag::element::symbol>::type Referenced;

typedef boost::mpl::fold<
    boost::mpl::protect<
        boost::mpl::joint_view<
            boost::mpl::joint_view<traits::shapes_attributes_by_element, traits::viewport_attributes>,
            boost::mpl::vector4<tag::attribute::letter_spacing, tag::attribute::word_spacing,
                                tag::attribute::stroke_dasharray, tag::attribute::stroke_dashoffset>>>,
    boost::mpl::set<tag::attribute::transform, tag::attribute::stroke, tag::attribute::fill,
                    tag::attribute::color, tag::attribute::stroke_width,
                    tag::attribute::stroke_opacity, tag::attribute::fill_opacity,
                    tag::attribute::opacity, tag::attribute::display, tag::attribute::visibility,
                    tag::attribute::font_size, tag::attribute::text_anchor,
                    tag::attribute::font_family, tag::attribute::overflow,
                    tag::attribute::clip_path,
                    boost::mpl::pair<tag::element::use_, tag::attribute::x>,
                    boost::mpl::pair<tag::element::use_, tag::attribute::y>,
                    boost::mpl::pair<tag::element::use_, tag::attribute::width>,
                    boost::mpl::pair<tag::element::use_, tag::attribute::height>>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type Attributes;

typedef document_traversal<
    context_factories<EnterElements>, xml_element_policy<XmlElements>,
    processed_elements<Drawn>, processed_attributes<Attributes>,
    viewport_policy<policy::viewport::as_transform>,
    length_policy<policy::length::forward_to_method<Reader, factory::length::unitless<> const>>,
    transform_policy<policy::transform::matrix>, path_policy<PathEvents>,
    error_policy<Lenient<Reader>>, document_traversal_control_policy<Control<Reader>>>
    Traversal;

// A path as the element gives it, in its user units, until its style and
// transform are all known.
enum class Op : unsigned char { Move, Line, Cubic, Arc, Close };

class Reader {
 public:
  typedef factory::length::unitless<> const length_factory_type;

  Reader(SvgContent& out, xmlDoc* doc, long maxElements, const SvgGoOn& goOn)
      : out(out), doc(doc), maxElements(maxElements), goOn(goOn) {
    Frame base;
    base.lengths.set_em_coefficient(16);
    base.lengths.set_ex_coefficient(8);
    frames.push_back(base);
    Index(xmlDocGetRootElement(doc));
  }

  // The root's own size when it has none: its viewBox's, as a standalone
  // renderer takes it.
  void Start(xmlNode* root) {
    const std::string box = Attribute(root, "viewBox");
    double v[4];
    const char* p = box.c_str();
    int n = 0;
    for (; n < 4; ++n) {
      while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
      char* end;
      v[n] = std::strtod(p, &end);
      if (end == p || !std::isfinite(v[n])) break;
      p = end;
    }
    const bool hasBox = n == 4 && v[2] > 0 && v[3] > 0;
    if (hasBox) frames[0].lengths.set_viewport_size(v[2], v[3]);
    PageSize(root, hasBox ? v[3] / v[2] : 0);
    out.pageKnown = hasBox || (!Attribute(root, "width").empty() && !Attribute(root, "height").empty());
    const std::string page = NamedviewColour(root);
    if (!page.empty()) pageColour = ParseColour(page, kWhite);
  }

  // A negative width or height of the page is no size: it is left out, as a
  // renderer takes an invalid value. A page given one side and a viewBox has the
  // other in the viewBox's proportion (height / width `aspect`), as a browser
  // sizes a standalone document.
  void PageSize(xmlNode* root, double aspect) {
    std::string side[2] = {Attribute(root, "width"), Attribute(root, "height")};
    static const char* const kName[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
      if (std::strtod(side[i].c_str(), nullptr) >= 0) continue;
      out.Note(N_("отрицательный размер страницы пропущен: "), kName[i]);
      xmlUnsetProp(root, reinterpret_cast<const xmlChar*>(kName[i]));
      side[i].clear();
    }
    if (!aspect || side[0].empty() == side[1].empty()) return;
    const int given = side[0].empty() ? 1 : 0;
    char* unit;
    const double length = std::strtod(side[given].c_str(), &unit);
    if (*unit == '%' || !(length > 0)) return;
    const std::string other =
        std::to_string(given == 0 ? length * aspect : length / aspect) + unit;
    xmlSetProp(root, reinterpret_cast<const xmlChar*>(kName[1 - given]),
               reinterpret_cast<const xmlChar*>(other.c_str()));
  }

  bool Stopped() const { return stopped; }
  // The first element found deeper than kMaxDepth, or null.
  xmlNode* TooDeep() const { return tooDeep; }

  // Called by the traversal.
  template <class ElementTag>
  void Enter(ElementTag, xmlNode* node) {
    Frame f = frames.back();
    f.node = node;
    f.kind = KindOf(ElementTag());
    f.root = frames.size() == 1;
    f.rootTranslate = false;
    f.switchDone = false;
    f.overflow = Overflow::Unset;
    f.clipPath.clear();
    f.textOpen = false;
    f.useWidth.reset();
    f.useHeight.reset();
    f.useX = f.useY = 0;
    if (f.kind == Kind::Group && Attribute(node, "groupmode", kInkscape) == "layer") {
      const std::string label = Attribute(node, "label", kInkscape);
      auto known = std::find(out.layers.begin(), out.layers.end(), label);
      f.style.layer = static_cast<int>(known - out.layers.begin());
      if (known == out.layers.end()) out.layers.push_back(label);
      const int pen = PenOfLayer(label);
      if (pen >= 0) f.style.layerPen = pen;
    }
    frames.push_back(std::move(f));
    if (++elements > maxElements)
      Stop(N_("слишком много элементов (с развернутыми ссылками use), более "), node,
           std::to_string(maxElements));
    // use references may take the count past the elements indexed.
    if (goOn && elements % kAskEveryElements == 0 &&
        !goOn(kParsedShare + (1 - kParsedShare) * std::min(1.0, double(elements) / double(indexed))))
      Stop(kBrokenOff, node);
  }

  void on_exit_element() {
    Frame& f = frames.back();
    ApplyClipPath(f);
    if (f.textOpen) {
      layout.Close();
      if (f.kind == Kind::Text && !stopped) DrawText(f);
    }
    if (!stopped && !f.skip) {
      if (f.kind == Kind::Shape && textPathDepth == frames.size())
        FlattenWhole(f);
      else if (f.kind == Kind::Shape || f.kind == Kind::Line)
        Emit(f);
      if (f.kind == Kind::Use) Use(f);
    }
    ops.clear();
    args.clear();
    frames.pop_back();
    Frame& parent = frames.back();
    if (parent.kind == Kind::Switch) parent.switchDone = true;
  }

  bool GoIn() {
    if (stopped || frames.back().skip) return false;
    ApplyClipPath(frames.back());
    const Kind k = frames.back().kind;
    if (k == Kind::Text || k == Kind::Tspan || k == Kind::TextPath) return OpenText();
    return true;
  }
  bool GoOn() const { return !stopped && !frames.back().switchDone; }
  void Drop() { frames.back().skip = true; }
  void Negative(const char* attribute) {
    Drop();
    out.Note(N_("элемент с отрицательным размером не начерчен, строка "),
             std::to_string(LineOf(frames.back().node)) + ": " + attribute);
  }
  void Invalid(const char* attribute) {
    out.Note(N_("значение атрибута прочитано до ошибки в нем, строка "),
             std::to_string(LineOf(frames.back().node)) + ": " + attribute);
  }

  void InvalidDashes() {
    Invalid("stroke-dasharray");
    Style().dashes = frames[frames.size() - 2].style.dashes;
  }

  length_factory_type& length_factory() { return frames.back().lengths; }

  void transform_matrix(const boost::array<double, 6>& m) {
    Frame& f = frames.back();
    Matrix own = {m[0], m[1], m[2], m[3], m[4], m[5]};
    // The viewport's transform begins with the move to its x and y.
    if (f.rootTranslate) own = Then({1, 0, 0, 1, -rootX, -rootY}, own);
    f.rootTranslate = false;
    f.m = Then(f.m, own);
  }
  void transform_translate(double tx, double ty) {
    Frame& f = frames.back();
    f.m = Then(f.m, {1, 0, 0, 1, tx, ty});
  }
  void transform_scale(double sx, double sy) {
    Frame& f = frames.back();
    f.m = Then(f.m, {sx, 0, 0, sy, 0, 0});
  }

  void set_viewport(double x, double y, double w, double h) {
    Frame& f = frames.back();
    f.lengths.set_viewport_size(w, h);
    if (!f.root) return ClipToViewport(f, x, y, w, h);
    // The outermost svg's x and y place nothing: it is the page.
    f.rootTranslate = true;
    rootX = x;
    rootY = y;
    out.width = w * kMmPerPx;
    out.height = h * kMmPerPx;
  }
  void set_viewbox_size(double w, double h) { frames.back().lengths.set_viewport_size(w, h); }
  void get_reference_viewport_size(double& w, double& h) {
    if (frames.size() < 2) return;
    const Frame& use = frames[frames.size() - 2];
    if (use.kind != Kind::Use) return;
    if (use.useWidth) w = *use.useWidth;
    if (use.useHeight) h = *use.useHeight;
  }
  void disable_rendering() { frames.back().skip = true; }

  void path_move_to(double x, double y, tag::coordinate::absolute) { Add(Op::Move, {x, y}); }
  void path_line_to(double x, double y, tag::coordinate::absolute) { Add(Op::Line, {x, y}); }
  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                            tag::coordinate::absolute) {
    Add(Op::Cubic, {x1, y1, x2, y2, x, y});
  }
  void path_elliptical_arc_to(double rx, double ry, double rotation, bool large, bool sweep,
                              double x, double y, tag::coordinate::absolute) {
    Add(Op::Arc, {rx, ry, rotation, large ? 1.0 : 0.0, sweep ? 1.0 : 0.0, x, y});
  }
  void path_close_subpath() { Add(Op::Close, {}); }
  void path_exit() {}

  void set(tag::attribute::stroke, tag::value::none) { Style().stroke = {Paint::Kind::None, 0}; }
  void set(tag::attribute::stroke, tag::value::currentColor) {
    Style().stroke = {Paint::Kind::Current, 0};
  }
  void set(tag::attribute::stroke, int rgb) { Style().stroke = {Paint::Kind::Colour, rgb}; }
  template <class... Rest>
  void set(tag::attribute::stroke, int rgb, Rest const&...) {
    Style().stroke = {Paint::Kind::Colour, rgb};
  }
  void set(tag::attribute::fill, tag::value::none) { Style().fill = {Paint::Kind::None, 0}; }
  void set(tag::attribute::fill, tag::value::currentColor) {
    Style().fill = {Paint::Kind::Current, 0};
  }
  void set(tag::attribute::fill, int rgb) { Style().fill = {Paint::Kind::Colour, rgb}; }
  template <class... Rest>
  void set(tag::attribute::fill, int rgb, Rest const&...) {
    Style().fill = {Paint::Kind::Colour, rgb};
  }
  // A gradient or a pattern: drawn, in the first pen.
  template <class Range, class... Rest>
  void set(tag::attribute::stroke, tag::iri_fragment, Range const&, Rest const&...) {
    Style().stroke = {Paint::Kind::Other, 0};
  }
  template <class Range, class... Rest>
  void set(tag::attribute::fill, tag::iri_fragment, Range const&, Rest const&...) {
    Style().fill = {Paint::Kind::Other, 0};
  }
  template <class Range, class... Rest>
  void set(tag::attribute::stroke, Range const&, Rest const&...) {
    Style().stroke = {Paint::Kind::Other, 0};
  }
  template <class Range, class... Rest>
  void set(tag::attribute::fill, Range const&, Rest const&...) {
    Style().fill = {Paint::Kind::Other, 0};
  }
  void set(tag::attribute::stroke, tag::value::inherit) {}
  void set(tag::attribute::fill, tag::value::inherit) {}
  void set(tag::attribute::color, int rgb) { Style().color = rgb; }
  void set(tag::attribute::stroke_width, double w) { Style().strokeWidth = w; }
  void set(tag::attribute::stroke_opacity, double v) { Style().strokeOpacity = v; }
  void set(tag::attribute::stroke_dasharray, tag::value::none) { Style().dashes.clear(); }
  void set(tag::attribute::stroke_dasharray, tag::value::inherit) {}
  template <class Range>
  void set(tag::attribute::stroke_dasharray, Range const& r) {
    Style().dashes = SvgDashArray(std::vector<double>(boost::begin(r), boost::end(r)));
  }
  void set(tag::attribute::stroke_dashoffset, double v) {
    Style().dashOffset = std::isfinite(v) ? v : 0;
  }
  void set(tag::attribute::stroke_dashoffset, tag::value::inherit) {}
  void set(tag::attribute::fill_opacity, double v) { Style().fillOpacity = v; }
  void set(tag::attribute::opacity, double v) {
    Style().opacity *= v < 0 ? 0 : v > 1 ? 1 : v;
  }
  void set(tag::attribute::display, tag::value::none) { frames.back().skip = true; }
  void set(tag::attribute::visibility, tag::value::hidden) { Style().hidden = true; }
  void set(tag::attribute::visibility, tag::value::collapse) { Style().hidden = true; }
  void set(tag::attribute::visibility, tag::value::visible) { Style().hidden = false; }
  void set(tag::attribute::overflow, tag::value::visible) { frames.back().overflow = Overflow::Visible; }
  void set(tag::attribute::overflow, tag::value::auto_) { frames.back().overflow = Overflow::Visible; }
  void set(tag::attribute::overflow, tag::value::hidden) { frames.back().overflow = Overflow::Hidden; }
  void set(tag::attribute::overflow, tag::value::scroll) { frames.back().overflow = Overflow::Hidden; }
  void set(tag::attribute::overflow, tag::value::inherit) {
    frames.back().overflow = frames[frames.size() - 2].overflow;
  }
  void set(tag::attribute::clip_path, tag::value::none) {}
  void set(tag::attribute::clip_path, tag::value::inherit) { ClipPathNotApplied(); }
  template <class Range>
  void set(tag::attribute::clip_path, tag::iri_fragment, Range const& id) {
    frames.back().clipPath.assign(boost::begin(id), boost::end(id));
  }
  template <class Range>
  void set(tag::attribute::clip_path, Range const&) {
    ClipPathNotApplied();
  }
  void set(tag::attribute::x, double v) { frames.back().useX = v; }
  void set(tag::attribute::y, double v) { frames.back().useY = v; }
  void set(tag::attribute::width, double v) { frames.back().useWidth = v; }
  void set(tag::attribute::height, double v) { frames.back().useHeight = v; }
  // CSS's sizes of its keywords, in px, and its step of larger and smaller.
  void set(tag::attribute::font_size, tag::value::xx_small) { set(tag::attribute::font_size(), 9.0); }
  void set(tag::attribute::font_size, tag::value::x_small) { set(tag::attribute::font_size(), 10.0); }
  void set(tag::attribute::font_size, tag::value::small) { set(tag::attribute::font_size(), 13.0); }
  void set(tag::attribute::font_size, tag::value::medium) { set(tag::attribute::font_size(), 16.0); }
  void set(tag::attribute::font_size, tag::value::large) { set(tag::attribute::font_size(), 18.0); }
  void set(tag::attribute::font_size, tag::value::x_large) { set(tag::attribute::font_size(), 24.0); }
  void set(tag::attribute::font_size, tag::value::xx_large) { set(tag::attribute::font_size(), 32.0); }
  void set(tag::attribute::font_size, tag::value::larger) {
    set(tag::attribute::font_size(), Style().fontSize * 1.2);
  }
  void set(tag::attribute::font_size, tag::value::smaller) {
    set(tag::attribute::font_size(), Style().fontSize / 1.2);
  }
  void set(tag::attribute::font_size, double v) {
    if (!(v > 0) || !std::isfinite(v)) return;
    Style().fontSize = v;
    // An ex is half an em, as CSS takes it for a font whose x-height is not known.
    frames.back().lengths.set_em_coefficient(v);
    frames.back().lengths.set_ex_coefficient(v / 2);
  }
  void set(tag::attribute::text_anchor, tag::value::start) { Style().anchor = SvgAnchor::Start; }
  void set(tag::attribute::text_anchor, tag::value::middle) { Style().anchor = SvgAnchor::Middle; }
  void set(tag::attribute::text_anchor, tag::value::end) { Style().anchor = SvgAnchor::End; }
  void set(tag::attribute::letter_spacing, double v) { Style().letterSpacing = std::isfinite(v) ? v : 0; }
  void set(tag::attribute::letter_spacing, tag::value::normal) { Style().letterSpacing = 0; }
  void set(tag::attribute::word_spacing, double v) { Style().wordSpacing = std::isfinite(v) ? v : 0; }
  void set(tag::attribute::word_spacing, tag::value::normal) { Style().wordSpacing = 0; }
  template <class Range>
  void set(tag::attribute::font_family, Range const& r) {
    Style().family.assign(boost::begin(r), boost::end(r));
  }

  // A piece of a text's characters, in the document's order between its tspans.
  template <class Range>
  void set_text(Range const& r) {
    const Frame& f = frames.back();
    if (stopped || f.skip || !f.textOpen) return;
    AddText(f, std::string(boost::begin(r), boost::end(r)));
  }
  template <class... Any>
  void set(Any const&...) {}

 private:
  ::Style& Style() { return frames.back().style; }

  template <class Tag>
  static Kind KindOf(Tag) {
    if constexpr (std::is_same_v<Tag, tag::element::g> || std::is_same_v<Tag, tag::element::a>)
      return Kind::Group;
    else if constexpr (std::is_same_v<Tag, tag::element::switch_>)
      return Kind::Switch;
    else if constexpr (std::is_same_v<Tag, tag::element::use_>)
      return Kind::Use;
    else if constexpr (std::is_same_v<Tag, tag::element::line>)
      return Kind::Line;
    else if constexpr (std::is_same_v<Tag, tag::element::text>)
      return Kind::Text;
    else if constexpr (std::is_same_v<Tag, tag::element::tspan>)
      return Kind::Tspan;
    else if constexpr (std::is_same_v<Tag, tag::element::textPath>)
      return Kind::TextPath;
    else if constexpr (boost::mpl::has_key<traits::shape_elements, Tag>::value)
      return Kind::Shape;
    else
      return Kind::Other;
  }

  // A nested viewport (an svg, a symbol a use instances) clips what it holds to
  // its rectangle, unless its overflow is visible. The outermost one is the page,
  // whose edge the sheet's clipping takes the place of.
  void ClipToViewport(Frame& f, double x, double y, double w, double h) {
    if (f.overflow != Overflow::Visible) ClipToRect(f, x, y, w, h);
  }

  // Clips what f draws to the rectangle of its user space as well; one of no
  // area lets nothing through.
  static void ClipToRect(Frame& f, double x, double y, double w, double h) {
    const Matrix m = ToPage(f.m);
    ConvexClip own(w > 0 && h > 0 ? std::vector<SvgPoint>{Apply(m, x, y), Apply(m, x + w, y),
                                                         Apply(m, x + w, y + h), Apply(m, x, y + h)}
                                  : std::vector<SvgPoint>{});
    f.clip = std::make_shared<const ConvexClip>(f.clip ? own.Within(*f.clip) : std::move(own));
  }

  void ClipPathNotApplied() { out.Note(N_("обрезка по clip-path не применена")); }

  // The element's clip-path, once its transform is known: a clipPath of one
  // rectangle in the element's user space (as plotting programs write them to
  // keep a plot inside its axes) clips as a viewport does. Any other is told
  // and left out.
  void ApplyClipPath(Frame& f) {
    if (f.clipPath.empty()) return;
    const std::string id = std::move(f.clipPath);
    f.clipPath.clear();
    auto it = ids.find(id);
    if (it == ids.end()) return out.Note(N_("ссылка на несуществующий элемент: "), "#" + id);
    xmlNode* path = it->second;
    xmlNode* shape = nullptr;
    int shapes = 0;
    for (xmlNode* c = path->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && XmlElements::Ours(c)) ++shapes, shape = c;
    const bool oneRect = Text(path->name) == "clipPath" && shapes == 1 && Text(shape->name) == "rect";
    if (!oneRect || Attribute(path, "clipPathUnits") == "objectBoundingBox" ||
        !Attribute(path, "transform").empty() || !Attribute(shape, "transform").empty() ||
        Rounded(shape))
      return ClipPathNotApplied();
    Frame rect = f;
    rect.node = shape;
    const std::vector<double> x = Lengths(rect, "x", true), y = Lengths(rect, "y", false),
                              w = Lengths(rect, "width", true), h = Lengths(rect, "height", false);
    if (w.empty() || h.empty()) return ClipPathNotApplied();
    ClipToRect(f, x.empty() ? 0 : x[0], y.empty() ? 0 : y[0], w[0], h[0]);
  }

  static bool Rounded(xmlNode* rect) {
    for (const char* r : {"rx", "ry"})
      if (std::strtod(Attribute(rect, r).c_str(), nullptr) > 0) return true;
    return false;
  }

  void Stop(const char* why, xmlNode* node, const std::string& detail = "") {
    if (stopped) return;
    stopped = true;
    out.Fail(why, detail, LineOf(node));
  }

  void Add(Op op, std::initializer_list<double> values) {
    if (stopped) return;
    if (args.size() / 2 >= SvgContent::kMaxPoints) {
      Stop(kTooManyPoints, frames.back().node);
      return;
    }
    ops.push_back(op);
    args.insert(args.end(), values);
  }

  // The ids of the document, and its depth: the traversal goes a level of the
  // stack a level of the tree.
  void Index(xmlNode* root) {
    std::vector<std::pair<xmlNode*, int>> todo;
    if (root) todo.push_back({root, 1});
    while (!todo.empty()) {
      auto [n, depth] = todo.back();
      todo.pop_back();
      ++indexed;
      if (depth > kMaxDepth && !tooDeep) tooDeep = n;
      Unread(n);
      AutoRadii(n);
      for (xmlAttr* a = n->properties; a; a = a->next) {
        if (Text(a->name) != "id" || (a->ns && Text(a->ns->prefix) != "xml")) continue;
        xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
        if (v) ids.emplace(reinterpret_cast<const char*>(v), n);
        xmlFree(v);
      }
      // Taken in the document's order: the notices come in it.
      for (xmlNode* c = n->last; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE) todo.push_back({c, depth + 1});
    }
  }

  // What this reading does not draw at all, told rather than left out unseen.
  void Unread(xmlNode* n) {
    if (!XmlElements::Ours(n)) return;
    const std::string_view name = Text(n->name);
    if (name == "image") out.Note(N_("растровые изображения не чертятся"));
  }

  // A rect's rx or ry that is negative or "auto" is auto: the other one's, or
  // none (SVG 1.1 had a negative radius an error that drew nothing).
  static void AutoRadii(xmlNode* n) {
    if (!XmlElements::Ours(n) || Text(n->name) != "rect") return;
    for (const char* name : {"rx", "ry"}) {
      const std::string v = Attribute(n, name);
      const std::size_t at = v.find_first_not_of(" \t\r\n");
      if (at != std::string::npos && (v[at] == '-' || v.compare(at, 4, "auto") == 0))
        xmlUnsetProp(n, reinterpret_cast<const xmlChar*>(name));
    }
  }

  // A list of coordinates ("10 20", "5mm,6mm", "10%") in user units; percentages
  // of the viewport's width or height. Read up to the first fault in it.
  std::vector<double> Lengths(const Frame& f, const char* name, bool across) const {
    const std::string v = Attribute(f.node, name);
    std::vector<double> list;
    static const std::pair<std::string_view, double> kUnits[] = {
        {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}, {"pt", 96.0 / 72}, {"pc", 16}, {"px", 1}, {"", 1}};
    for (const char* p = v.c_str();;) {
      p += std::strspn(p, " ,\t\r\n");
      char* end;
      const double n = std::strtod(p, &end);
      if (end == p || !std::isfinite(n)) return list;
      p = end + std::strcspn(end, " ,\t\r\n");
      const std::string_view unit(end, static_cast<std::size_t>(p - end));
      if (unit == "em" || unit == "ex") {
        list.push_back(n * f.style.fontSize / (unit == "ex" ? 2 : 1));
      } else if (unit == "%") {
        list.push_back(across ? f.lengths.create_length(n, tag::length_units::percent(), tag::length_dimension::width())
                              : f.lengths.create_length(n, tag::length_units::percent(), tag::length_dimension::height()));
      } else {
        auto u = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const auto& k) { return k.first == unit; });
        if (u == std::end(kUnits)) return list;
        list.push_back(n * u->second);
      }
    }
  }

  // The stroke font's glyph body is half as wide as its cap height, the cap
  // height 0.7 of the font size: its advance, 1.5 bodies, is then about the
  // mean advance of a proportional font, so a replaced text keeps its length.
  static double Advance(double fontSize) { return 1.5 * 0.35 * fontSize; }

  // How a piece of a text's characters is drawn.
  struct TextStyle {
    bool drawn;
    unsigned pen;
    int rgb, layer;
    double fontSize;
  };

  // A text, tspan or textPath once its attributes are known: its lists (and a
  // textPath's path) for the characters it holds. A textPath without a path of
  // this document draws nothing.
  bool OpenText() {
    const Frame& f = frames.back();
    std::vector<double> rotate;
    const std::string turns = Attribute(f.node, "rotate");
    for (const char* p = turns.c_str();;) {
      p += std::strspn(p, " ,\t\r\n");
      char* end;
      const double n = std::strtod(p, &end);
      if (end == p || !std::isfinite(n)) break;
      rotate.push_back(n);
      p = end;
    }
    SvgTextLists lists{Lengths(f, "x", true), Lengths(f, "y", false), Lengths(f, "dx", true),
                       Lengths(f, "dy", false), std::move(rotate)};
    if (f.kind == Kind::Text) {
      layout = SvgTextLayout();
      textStyles.clear();
    }
    if (f.kind != Kind::TextPath) {
      layout.Open(std::move(lists));
    } else {
      // Read before the path, which moves the frames.
      const std::string offset = Attribute(f.node, "startOffset");
      const bool percent = offset.find('%') != std::string::npos;
      double start = 0;
      if (percent) {
        start = std::strtod(offset.c_str(), nullptr);
      } else {
        const std::vector<double> l = Lengths(f, "startOffset", true);
        start = l.empty() ? 0 : l[0];
      }
      double authorLength = 0;
      std::optional<std::vector<std::vector<SvgPoint>>> path = TextPath(f, authorLength);
      if (!path) return false;
      layout.OpenPath(std::move(lists), std::move(*path), std::isfinite(start) ? start : 0, percent,
                      authorLength);
    }
    frames.back().textOpen = true;
    return true;
  }

  // A textPath's path, read as a drawn path would be but into polylines of its
  // own, in the text's user units, and the length its pathLength gives it (0
  // for none).
  std::optional<std::vector<std::vector<SvgPoint>>> TextPath(const Frame& frame, double& authorLength) {
    const Frame f = frame;  // the frames move while the path is read
    std::string href = Attribute(f.node, "href", "http://www.w3.org/1999/xlink");
    if (href.empty()) href = Attribute(f.node, "href");
    if (!href.empty() && href[0] != '#') {
      out.Note(N_("внешняя ссылка не прочитана: "), href);
      return std::nullopt;
    }
    auto it = ids.find(href.empty() ? href : href.substr(1));
    if (it == ids.end() || Text(it->second->name) != "path") {
      out.Note(N_("textPath без пути path в документе: "), href);
      return std::nullopt;
    }
    const Matrix m = ToPage(f.m);
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return std::nullopt;
    authorLength = std::strtod(Attribute(it->second, "pathLength").c_str(), nullptr);
    if (!(authorLength > 0) || !std::isfinite(authorLength)) authorLength = 0;
    std::vector<SvgPoint> points;
    std::vector<SvgLine> lines;
    std::swap(points, out.points);
    std::swap(lines, out.lines);
    textPathDepth = frames.size() + 1;
    Traversal::load_referenced_element<expected_elements<boost::mpl::set1<tag::element::path>>>::load(
        it->second, *this);
    textPathDepth = 0;
    std::swap(points, out.points);
    std::swap(lines, out.lines);
    if (stopped) {
      out.points.clear();
      out.lines.clear();
      return std::nullopt;
    }
    // Back from the page through the inverse of m.
    std::vector<std::vector<SvgPoint>> pieces;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const std::size_t end = l + 1 < lines.size() ? lines[l + 1].first : points.size();
      if (end - lines[l].first < 2) continue;
      pieces.emplace_back();
      for (std::size_t i = lines[l].first; i < end; ++i) {
        const double x = points[i].x - m[4], y = points[i].y - m[5];
        pieces.back().push_back({(m[3] * x - m[2] * y) / det, (m[0] * y - m[1] * x) / det});
      }
    }
    return pieces;
  }

  // A textPath's path all along, unclipped: where it runs, not what is drawn.
  void FlattenWhole(const Frame& f) {
    Frame whole = f;
    whole.clip.reset();
    Flatten(whole, 0);
  }

  // A piece of characters, as its element draws them: in the fill's pen (a text
  // is filled), or the stroke's for a text only stroked.
  void AddText(const Frame& f, std::string_view raw) {
    const ::Style& st = f.style;
    const bool filled = Filled(st);
    const bool stroked = Visible(st.stroke, st.strokeOpacity) && st.strokeWidth > 0;
    TextStyle t{!st.hidden && st.opacity > 0 && (filled || stroked), 0, -1, -1, st.fontSize};
    if (t.drawn) {
      t.pen = PenOf(filled ? st.fill : st.stroke, st);
      t.rgb = lineRgb;
      t.layer = lineLayer;
      if (!st.family.empty() && raw.find_first_not_of(" \t\r\n") != std::string_view::npos)
        out.Note(N_("шрифт заменен штриховым: "), st.family);
    }
    textStyles.push_back(t);
    if (!layout.Add(raw, Advance(st.fontSize) + st.letterSpacing, st.anchor,
                    static_cast<int>(textStyles.size() - 1), xmlNodeGetSpacePreserve(f.node) == 1,
                    st.wordSpacing))
      Stop(N_("в тексте более 1048576 знаков"), f.node);
  }

  // The text's characters in the stroke font where the layout put them, each
  // glyph turned with its baseline; one the font has not is a blank.
  void DrawText(const Frame& f) {
    for (const SvgPlacedChar& c : layout.Finish()) {
      const TextStyle& st = textStyles[static_cast<std::size_t>(c.style)];
      if (!st.drawn) continue;
      const std::optional<StrokeGlyph> glyph = stroke_glyph(c.code);
      if (!glyph) {
        if (missing.find(c.code) == std::u32string::npos) missing += c.code;
        continue;
      }
      if (!*glyph->body && !*glyph->accent) continue;
      const double gx = Advance(st.fontSize) / 6, gy = 0.7 * st.fontSize / 6;  // one unit of the font's grid
      const double cs = std::cos(c.angle * M_PI / 180), sn = std::sin(c.angle * M_PI / 180);
      // A glyph's strokes begin at its cell's origin, where the label's pen stands.
      Add(Op::Move, {c.x, c.y});
      for (const char* b : {glyph->body, glyph->accent}) {
        for (; *b; ++b) {
          const GlyphPoint g = glyph_point(static_cast<unsigned char>(*b));
          const double lx = g.x * gx, ly = -g.y * gy;
          Add(g.draw ? Op::Line : Op::Move, {c.x + cs * lx - sn * ly, c.y + sn * lx + cs * ly});
        }
      }
      lineRgb = st.rgb;
      lineLayer = st.layer;
      Flatten(f, st.pen);
      ops.clear();
      args.clear();
      if (stopped) return;
    }
  }

 public:
  // The characters no text could draw, told once for the whole document.
  void NoteMissing() {
    if (!missing.empty()) out.Note(N_("знаков нет в штриховом шрифте, вместо них пробелы: "), EncodeUtf8(missing));
  }

 private:
  static std::string NamedviewColour(xmlNode* root) {
    for (xmlNode* c = root->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && Text(c->name) == "namedview")
        return Attribute(c, "pagecolor");
    return {};
  }

  bool Visible(const Paint& p, double opacity) const {
    return p.kind != Paint::Kind::None && opacity > 0;
  }
  int Rgb(const Paint& p, const ::Style& s) const {
    return p.kind == Paint::Kind::Current ? s.color : p.rgb;
  }

  void Emit(const Frame& f) {
    const ::Style& s = f.style;
    if (s.hidden || s.opacity <= 0) return;
    const bool stroked = Visible(s.stroke, s.strokeOpacity) && s.strokeWidth > 0;
    const bool filled = f.kind != Kind::Line && Filled(s);
    if (!stroked && !filled) return;
    const unsigned pen = PenOf(stroked ? s.stroke : s.fill, s);
    if (stroked && !s.dashes.empty()) return FlattenDashed(f, pen, filled);
    Flatten(f, pen, filled);
  }

  // The element's stroke in the dashes of its style. A pattern finer than the
  // flattening tolerance on the page, or one of more dashes than the points
  // bound leaves room for, is drawn solid and told.
  void FlattenDashed(const Frame& f, unsigned pen, bool filled) {
    const Matrix m = ToPage(f.m);
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!std::isfinite(det) || det == 0) return Flatten(f, pen, filled);
    double period = 0;
    for (double v : f.style.dashes) period += v;
    // The least a length of user units becomes on the page: the transform's
    // smaller singular value.
    const double sq = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3];
    const double least = std::sqrt(std::max(0.0, (sq - std::sqrt(std::max(0.0, sq * sq - 4 * det * det))) / 2));
    if (!(period * least >= kSvgTolerance)) {
      out.Note(kDashTooFine);
      return Flatten(f, pen, filled);
    }
    DropLonePoint();
    const std::size_t lines = out.lines.size(), points = out.points.size();
    SvgDash d(f.style.dashes, f.style.dashOffset, {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det},
              std::min(dashStepsLeft, SvgContent::kMaxPoints - points));
    dash = &d;
    Flatten(f, pen, filled);
    dash = nullptr;
    dashStepsLeft -= std::min(dashStepsLeft, d.Steps());
    if (stopped || !d.GaveUp()) return;
    out.lines.resize(lines);
    out.points.resize(points);
    out.Note(kDashTooFine);
    Flatten(f, pen, filled);
  }

  // A fill the paper shows anyway (the background of a plot) is none.
  bool Filled(const ::Style& s) const {
    if (!Visible(s.fill, s.fillOpacity)) return false;
    if (s.fill.kind == Paint::Kind::Other) return true;
    const int rgb = Rgb(s.fill, s);
    return rgb != kWhite && rgb != pageColour;
  }

  // The pen of what is drawn in paint p, its layer's if the layer names one;
  // the colour and layer it had it by are kept for the polylines to come.
  unsigned PenOf(const Paint& p, const ::Style& s) {
    lineRgb = p.kind == Paint::Kind::Other ? -1 : Rgb(p, s);
    lineLayer = s.layer;
    if (s.layerPen >= 0) return static_cast<unsigned>(s.layerPen);
    return lineRgb >= 0 ? NearestPen(lineRgb) : 0;
  }

  // The element's path into polylines of page millimetres. A filled area's
  // border runs back to the start of each subpath, closed or not, so the outline
  // of a filled shape is closed where the fill has an area to close.
  void Flatten(const Frame& f, unsigned pen, bool filled = false) {
    const Matrix m = ToPage(f.m);
    clip = f.clip.get();
    drawing = false;
    auto at = [&](double x, double y) { return Apply(m, x, y); };
    SvgPoint start{0, 0}, here{0, 0};
    SvgPoint startUser{0, 0}, hereUser{0, 0};  // the same in user units
    bool open = false;  // a polyline of this element takes points
    auto closeFill = [&] {
      if (!filled || !open || (here.x == start.x && here.y == start.y)) return;
      if (std::fabs(twiceArea + last.x * start.y - start.x * last.y) > kNoArea) Point(start, open, pen);
    };
    std::size_t a = 0;
    for (Op op : ops) {
      switch (op) {
        case Op::Move:
          closeFill();
          startUser = hereUser = {args[a], args[a + 1]};
          here = start = at(args[a], args[a + 1]);
          a += 2;
          open = false;
          break;
        case Op::Line:
          Point(here, open, pen);
          hereUser = {args[a], args[a + 1]};
          here = at(args[a], args[a + 1]);
          a += 2;
          Point(here, open, pen);
          break;
        case Op::Arc: {
          Point(here, open, pen);
          const SvgPoint to{args[a + 5], args[a + 6]};
          Arc(m, hereUser, &args[a], at, open, pen);
          a += 7;
          hereUser = to;
          here = at(to.x, to.y);
          break;
        }
        case Op::Cubic: {
          Point(here, open, pen);
          const SvgPoint p1 = at(args[a], args[a + 1]), p2 = at(args[a + 2], args[a + 3]),
                         p3 = at(args[a + 4], args[a + 5]);
          hereUser = {args[a + 4], args[a + 5]};
          a += 6;
          Cubic(here, p1, p2, p3, open, pen);
          here = p3;
          break;
        }
        case Op::Close:
          Point(here, open, pen);
          Point(start, open, pen);
          here = start;
          hereUser = startUser;
          open = false;
          break;
      }
      if (stopped || (dash && dash->GaveUp())) return;
    }
    closeFill();
  }

  // An elliptical arc from `from` as SVG gives it (rx, ry, rotation in degrees,
  // the two flags, the end point), in chords within the tolerance of the arc as
  // it lies on the page: the transform's Frobenius norm bounds how much it
  // stretches a radius.
  template <class At>
  void Arc(const Matrix& m, SvgPoint from, const double* v, At at, bool& open, unsigned pen) {
    double rx = std::fabs(v[0]), ry = std::fabs(v[1]);
    const double phi = v[2] * M_PI / 180;
    const SvgPoint to{v[5], v[6]};
    if (from.x == to.x && from.y == to.y) return;
    if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry))
      return Point(at(to.x, to.y), open, pen);
    double cx, cy, t1, t2;
    arc_endpoint_to_center(from.x, from.y, to.x, to.y, rx, ry, phi, v[3] != 0, v[4] != 0, cx, cy, t1, t2);
    double sweep = t2 - t1;
    if (v[4] != 0 && sweep < 0) sweep += 2 * M_PI;
    if (v[4] == 0 && sweep > 0) sweep -= 2 * M_PI;
    const double stretch = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
    const double r = std::max(rx, ry) * stretch;
    double want = 1;
    if (r > kSvgTolerance) want = std::ceil(std::fabs(sweep) / (2 * std::acos(1 - kSvgTolerance / r)));
    if (!(want >= 1)) want = 1;
    if (want > kMaxChords) want = kMaxChords;
    const int n = static_cast<int>(want);
    const double c = std::cos(phi), s = std::sin(phi);
    for (int i = 1; i < n; ++i) {
      const double t = t1 + sweep * i / n;
      const double ex = rx * std::cos(t), ey = ry * std::sin(t);
      Point(at(cx + c * ex - s * ey, cy + s * ex + c * ey), open, pen);
      if (stopped) return;
    }
    Point(at(to.x, to.y), open, pen);
  }

  // Chords within the tolerance: a cubic's distance from its chords of equal
  // parameter steps is at most 3/4 of the larger second difference of its control
  // points over n squared.
  void Cubic(SvgPoint p0, SvgPoint p1, SvgPoint p2, SvgPoint p3, bool& open, unsigned pen) {
    const double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
    const double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
    const double dd = std::hypot(ddx, ddy);
    double want = std::ceil(std::sqrt(0.75 * dd / kSvgTolerance));
    if (!(want >= 1)) want = 1;
    if (want > kMaxChords) want = kMaxChords;
    const int n = static_cast<int>(want);
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      Point({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
             b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y},
            open, pen);
      if (stopped) return;
    }
  }

  // Adds a point to the element's stroke, in dashes when it has them.
  void Point(SvgPoint p, bool& open, unsigned pen) {
    if (!dash) return Solid(p, open, pen);
    // A subpath's start begins the pattern; a point far out breaks the stroke.
    const bool far = !(std::fabs(p.x) <= kFar && std::fabs(p.y) <= kFar);
    auto put = [&](SvgPoint q, bool starts) {
      if (out.points.size() + 1 >= SvgContent::kMaxPoints) return dash->GiveUp();
      if (starts) dashOpen = false;
      Solid(q, dashOpen, pen);
    };
    if (far) {
      Solid(p, dashOpen, pen);
      open = false;
      return;
    }
    if (!open) {
      open = true;
      dashOpen = false;
      subpathArea = 0;
      dash->Begin(p, put);
    } else {
      subpathArea += last.x * p.y - p.x * last.y;
      dash->To(p, put);
    }
    // A fill's border closes by the whole subpath, not by its last dash.
    twiceArea = subpathArea;
    last = p;
  }

  // Adds a point to the element's open polyline, or starts one with it
  // (`open`), clipped: what lies outside the clip is left out. A point that is
  // no number or lies far out breaks the polyline.
  void Solid(SvgPoint p, bool& open, unsigned pen) {
    if (!(std::fabs(p.x) <= kFar && std::fabs(p.y) <= kFar)) {
      out.Note(N_("точки с бесконечными или слишком далекими координатами пропущены"));
      open = false;
      return;
    }
    const bool starts = !open;
    const SvgPoint from = last;
    twiceArea = starts ? 0 : twiceArea + from.x * p.y - p.x * from.y;
    open = true;
    last = p;
    if (starts) drawing = false;
    if (!clip) return Put(p, pen);
    if (starts) {
      if (clip->Inside(p)) Put(p, pen);
      return;
    }
    double t0, t1;
    if (!clip->Clip(from, p, t0, t1)) {
      drawing = false;
      return;
    }
    // Parameters this near the ends are the ends: a stroke along the edge stays one.
    constexpr double kEnd = 1e-9;
    auto along = [&](double t) { return SvgPoint{from.x + t * (p.x - from.x), from.y + t * (p.y - from.y)}; };
    if (t0 > kEnd) drawing = false;
    if (!drawing) Put(along(t0), pen);
    Put(t1 < 1 - kEnd ? along(t1) : p, pen);
    if (t1 < 1 - kEnd) drawing = false;
  }

  // Adds a point to the polyline being drawn, or starts one with it.
  void Put(SvgPoint p, unsigned pen) {
    if (drawing && p.x == out.points.back().x && p.y == out.points.back().y) return;
    if (out.points.size() >= SvgContent::kMaxPoints) {
      Stop(kTooManyPoints, frames.back().node);
      return;
    }
    if (!drawing) {
      DropLonePoint();
      out.lines.push_back({out.points.size(), pen, lineRgb, lineLayer});
      drawing = true;
    }
    out.points.push_back(p);
  }

  // A polyline of one point draws nothing: its place is taken.
  void DropLonePoint() {
    if (!out.lines.empty() && out.End(out.lines.size() - 1) - out.lines.back().first == 1) {
      out.points.pop_back();
      out.lines.pop_back();
    }
  }

  void Use(Frame& f) {
    std::string href = Attribute(f.node, "href", "http://www.w3.org/1999/xlink");
    if (href.empty()) href = Attribute(f.node, "href");
    if (href.empty()) return;
    if (href[0] != '#') {
      out.Note(N_("внешняя ссылка не прочитана: "), href);
      return;
    }
    auto it = ids.find(href.substr(1));
    if (it == ids.end()) {
      out.Note(N_("ссылка на несуществующий элемент: "), href);
      return;
    }
    xmlNode* target = it->second;
    for (xmlNode* n = f.node; n; n = n->parent) {
      if (n == target) {
        out.Note(kOwnAncestor, href);
        return;
      }
    }
    for (xmlNode* n : referenced) {
      if (n == target) {
        out.Note(kOwnAncestor, href);
        return;
      }
    }
    f.m = Then(f.m, {1, 0, 0, 1, f.useX, f.useY});
    referenced.push_back(target);
    Traversal::load_referenced_element<referencing_element<tag::element::use_>,
                                       expected_elements<traits::reusable_elements>,
                                       processed_elements<Referenced>>::load(target, *this);
    referenced.pop_back();
  }

  SvgContent& out;
  xmlDoc* doc;
  std::vector<Frame> frames;
  std::vector<Op> ops;
  std::vector<double> args;
  std::unordered_map<std::string, xmlNode*> ids;
  std::vector<xmlNode*> referenced;  // the targets of the use elements being expanded
  int pageColour = kWhite;
  double rootX = 0, rootY = 0;
  long maxElements;
  const SvgGoOn& goOn;
  long indexed = 0;  // the elements of the document, references not expanded
  int lineRgb = -1, lineLayer = -1;  // of the shape being flattened
  const ConvexClip* clip = nullptr;  // of the shape being flattened
  SvgPoint last{0, 0};               // its last point before clipping
  double twiceArea = 0;              // of its polyline so far before clipping, from the origin
  bool drawing = false;              // a polyline of it takes points
  SvgDash* dash = nullptr;           // its dashes, while a dashed stroke is flattened
  bool dashOpen = false;             // a dash of it takes points
  double subpathArea = 0;            // twiceArea of the dashed subpath as a whole
  // The dash ends the document may still pass, drawn or clipped away: its
  // dashing's time is bounded as its points are.
  std::size_t dashStepsLeft = SvgContent::kMaxPoints;
  SvgTextLayout layout;  // of the text being read
  std::vector<TextStyle> textStyles;  // of its pieces of characters
  std::u32string missing;  // the characters the stroke font has not, in the order met
  std::size_t textPathDepth = 0;  // the frames while a textPath's path is read, else 0
  long elements = 0;
  bool stopped = false;
  xmlNode* tooDeep = nullptr;
};

// A font size in per cent is of the parent's font size, as an em in it is; the
// parser would take it of the viewport.
void FontSizePercentAsEm(xmlNode* n) {
  auto asEm = [](std::string v) {
    for (std::size_t at = 0; (at = v.find('%', at)) != std::string::npos;) {
      std::size_t from = at;
      while (from > 0 && (std::isdigit(static_cast<unsigned char>(v[from - 1])) || v[from - 1] == '.'))
        --from;
      if (from == at) {
        ++at;
        continue;
      }
      const std::string em = std::to_string(std::strtod(v.c_str() + from, nullptr) / 100) + "em";
      v.replace(from, at + 1 - from, em);
      at = from + em.size();
    }
    return v;
  };
  auto replace = [](xmlNode* n, const char* name, const std::string& v) {
    xmlSetProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(v.c_str()));
  };
  const std::string size = Attribute(n, "font-size");
  if (size.find('%') != std::string::npos) replace(n, "font-size", asEm(size));
  // In a style attribute, the per cents of its font-size declarations only.
  std::string style = Attribute(n, "style");
  bool changed = false;
  for (std::size_t at = 0; (at = style.find("font-size", at)) != std::string::npos;) {
    const std::size_t colon = style.find(':', at), end = style.find(';', at);
    if (colon == std::string::npos || (end != std::string::npos && end < colon)) break;
    const std::size_t stop = end == std::string::npos ? style.size() : end;
    const std::string value = style.substr(colon + 1, stop - colon - 1);
    const std::string now = asEm(value);
    changed = changed || now != value;
    style.replace(colon + 1, stop - colon - 1, now);
    at = colon + 1 + now.size();
  }
  if (changed) replace(n, "style", style);
}

// The font sizes of every element in the forms the traversal reads: its font
// shorthand as longhands, then its per cents as ems; one walk of the document.
void RewriteFontSizes(xmlNode* root) {
  std::vector<xmlNode*> todo{root};
  while (!todo.empty()) {
    xmlNode* n = todo.back();
    todo.pop_back();
    ExpandFontShorthand(n);
    FontSizePercentAsEm(n);
    for (xmlNode* c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) todo.push_back(c);
  }
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ContextFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// The parser's first error, which names the fault; later ones often follow from it.
struct FirstError {
  bool set = false;
  std::string message;
  long line = 0;
};

void Keep(void* data, xmlError* e) {
  auto* first = static_cast<FirstError*>(data);
  if (first->set || !e || e->level < XML_ERR_ERROR) return;
  first->set = true;
  first->message = e->message ? e->message : "";
  while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
    first->message.pop_back();
  first->line = e->line;
}

// The document handed to the parser a piece at a time, so that a caller can
// give up a large one between two pieces.
struct PiecedInput {
  const char* bytes;
  std::size_t size;
  const SvgGoOn& goOn;
  std::size_t at = 0, askAt = 0;
  bool stopped = false;
};

int ReadPiece(void* context, char* buffer, int length) {
  auto* in = static_cast<PiecedInput*>(context);
  if (in->goOn && in->at >= in->askAt) {
    in->askAt = in->at + kAskEveryBytes;
    if (!in->goOn(in->size ? kParsedShare * double(in->at) / double(in->size) : 0)) {
      in->stopped = true;
      return -1;
    }
  }
  const std::size_t n = std::min(in->size - in->at, static_cast<std::size_t>(length));
  std::memcpy(buffer, in->bytes + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

// libxml2's error handler is the thread's: set for one parse, then given back.
class ErrorsKept {
 public:
  explicit ErrorsKept(FirstError* first) { xmlSetStructuredErrorFunc(first, Keep); }
  ~ErrorsKept() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  ErrorsKept(const ErrorsKept&) = delete;
  ErrorsKept& operator=(const ErrorsKept&) = delete;
};

}  // namespace

void ReadSvg(const char* bytes, std::size_t size, SvgContent& out, long maxElements,
             const SvgGoOn& goOn) {
  if (size > static_cast<std::size_t>(INT_MAX)) return out.Fail(N_("документ больше 256 МБ"));
  std::unique_ptr<xmlParserCtxt, ContextFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) return out.Fail(N_("не хватает памяти"));
  // No network, no DTD loaded, entities left as references. libxml2's own bounds
  // (at most 10 MB an attribute, a path of about a million segments, and 10 MB
  // of the document held at a time) are lifted with XML_PARSE_HUGE only for a
  // document that declares no entity: the same option would let an entity bomb
  // expand without end.
  const bool entities = std::string_view(bytes, size).find("<!ENTITY") != std::string_view::npos;
  const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | (entities ? 0 : XML_PARSE_HUGE);
  FirstError first;
  std::unique_ptr<xmlDoc, DocFree> doc;
  PiecedInput input{bytes, size, goOn};
  {
    ErrorsKept kept(&first);
    doc.reset(xmlCtxtReadIO(ctxt.get(), ReadPiece, nullptr, &input, nullptr, nullptr, options));
  }
  if (input.stopped) return out.Fail(kBrokenOff);
  if (first.message.find("AttValue length too long") != std::string::npos)
    return out.Fail(N_("значение атрибута длиннее 10 МБ"), "", first.line);
  // libxml2's words are English whatever the language: ours go before them.
  if (!doc || first.set)
    return out.Fail(first.set ? N_("документ XML не разобран: ") : N_("документ XML не разобран"),
                    first.message, first.line);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || Text(root->name) != "svg") return out.Fail(N_("корневой элемент не svg"), "", LineOf(root));
  try {
    Reader reader(out, doc.get(), maxElements, goOn);
    if (xmlNode* deep = reader.TooDeep())
      return out.Fail(N_("элементы вложены глубже 256 уровней"), "", LineOf(deep));
    for (const std::string& selector : ApplyStyleSheets(doc.get()))
      out.Note(N_("правило таблицы стилей не применено: "), selector);
    RewriteFontSizes(root);
    reader.Start(root);
    // The traversal enters the root's children through the context factory, but
    // the root itself it enters directly.
    reader.Enter(tag::element::svg(), root);
    Traversal::load_document(root, reader);
    reader.on_exit_element();
    reader.NoteMissing();
  } catch (const std::exception& x) {
    out.Fail(N_("документ SVG не прочитан: "), x.what());
  } catch (...) {
    out.Fail(N_("документ SVG не прочитан"));
  }
}
