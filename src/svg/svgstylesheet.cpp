/*
 * Reads the CSS in a libxml2 tree's style elements and writes what it declares into the style
 * attributes of the elements it matches. ApplyStyleSheets walks the tree once, gathers the
 * elements and hands each sheet's text to ReadSheet, which cuts it into blocks and has Parse turn
 * each selector into a chain of compounds. The rules are sorted by specificity before Matches
 * tests them on an element, from the innermost compound outwards. SplitImportant parts the
 * declarations into two strings, so the order in which these are joined carries the precedence:
 * whatever reads the attribute must let a later declaration win.
 */
#include "svg/svgstylesheet.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// One compound selector: "path", ".a.b", "g#id", "*".
struct Compound {
  std::string type;                  // empty: any
  std::vector<std::string> classes;  // all of them
  std::string id;
  bool child = false;  // it must be the parent of the compound after it ('>'), not any ancestor
  // An id counts 100, a class 10 and a type 1, so "g#id" gives 101 and ".a.b" gives 20; "*" leaves
  // the type empty and adds nothing.
  int Specificity() const { return (id.empty() ? 0 : 100) + 10 * static_cast<int>(classes.size()) + !type.empty(); }
};

// Compounds from the outermost to the element itself: "g > .a path".
struct Selector {
  std::vector<Compound> chain;
  int Specificity() const {
    int n = 0;
    for (const Compound& c : chain) n += c.Specificity();
    return n;
  }
};

struct Rule {
  Selector selector;
  std::string declarations;
  std::size_t order;
};

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name outside ASCII stays in one piece.
bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector; false for one of another kind.
bool ParseCompound(std::string_view text, Compound& out) {
  std::size_t i = 0;
  auto name = [&] {
    const std::size_t from = i;
    while (i < text.size() && NameChar(text[i])) ++i;
    return std::string(text.substr(from, i - from));
  };
  if (i < text.size() && text[i] == '*') {
    ++i;
  } else {
    out.type = name();
  }
  while (i < text.size()) {
    const char c = text[i++];
    std::string n = name();
    // An empty name rejects a lone "." or "::before"; "a:hover" gets past this with the name
    // "hover" and fails below on its ':'.
    if (n.empty()) return false;
    if (c == '.')
      out.classes.push_back(n);
    else if (c == '#')
      out.id = n;
    else
      return false;
  }
  return !text.empty();
}

// Compounds parted by blanks (a descendant) or '>' (a child); false for a
// selector of another kind.
bool Parse(std::string_view text, Selector& out) {
  bool child = false;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(" \t\n\r\f>");
    const std::string_view one = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    if (!one.empty()) {
      Compound c;
      if (!ParseCompound(one, c)) return false;
      // The link is known only once the next compound is read, so it is stored on the one before:
      // in "g > path", g gets child = true.
      if (!out.chain.empty()) out.chain.back().child = child;
      out.chain.push_back(std::move(c));
      child = false;
    }
    std::size_t gap = 0;
    for (; gap < text.size() && std::string_view(" \t\n\r\f>").find(text[gap]) != std::string_view::npos; ++gap)
      if (text[gap] == '>') {
        // A '>' needs a compound on its left, so "> a" and "a > > b" fail here.
        if (child || out.chain.empty()) return false;
        child = true;
      }
    text.remove_prefix(gap);
  }
  // A '>' still pending has nothing on its right, as in "g >".
  return !out.chain.empty() && !child;
}

std::string Attribute(xmlNode* n, const char* name) {
  // libxml2 returns a copy that must be freed, or null for a missing attribute, which reads here
  // like an empty one.
  xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

bool Matches(const Compound& s, xmlNode* n) {
  if (!s.type.empty() && s.type != reinterpret_cast<const char*>(n->name)) return false;
  if (!s.id.empty() && Attribute(n, "id") != s.id) return false;
  if (s.classes.empty()) return true;
  std::vector<std::string> has;
  const std::string list = Attribute(n, "class");
  for (std::size_t i = 0; i < list.size();) {
    std::size_t from = i;
    while (i < list.size() && NameChar(list[i])) ++i;
    if (i > from) has.push_back(list.substr(from, i - from));
    while (i < list.size() && !NameChar(list[i])) ++i;
  }
  for (const std::string& c : s.classes)
    if (std::find(has.begin(), has.end(), c) == has.end()) return false;
  return true;
}

// The root's parent is the document node, not an element, so a climb ends there with null.
xmlNode* ParentElement(xmlNode* n) {
  return n->parent && n->parent->type == XML_ELEMENT_NODE ? n->parent : nullptr;
}

// The chain's compounds up to `last` match n and, outwards, its ancestors.
bool Matches(const Selector& s, std::size_t last, xmlNode* n) {
  if (!Matches(s.chain[last], n)) return false;
  if (last == 0) return true;
  const Compound& outer = s.chain[last - 1];
  // Each ancestor gets its own try at the rest of the chain: for "g > .a path" the nearest .a may
  // not sit in a g while one further out does, so a failed try climbs on.
  for (xmlNode* a = ParentElement(n); a; a = ParentElement(a)) {
    if (Matches(s, last - 1, a)) return true;
    if (outer.child) return false;
  }
  return false;
}

// Declarations with "!important" come after all others, the mark dropped.
void SplitImportant(const std::string& declarations, std::string& normal, std::string& important) {
  for (std::size_t at = 0; at <= declarations.size();) {
    std::size_t end = declarations.find(';', at);
    if (end == std::string::npos) end = declarations.size();
    std::string one = declarations.substr(at, end - at);
    at = end + 1;
    const std::size_t mark = one.find("!important");
    // Blank pieces, such as the one after a final ';', add nothing, so the strings stay empty
    // without declarations; ApplyStyleSheets tests for that.
    if (Trim(one).empty()) continue;
    if (mark == std::string::npos)
      normal += one + ";";
    else
      important += one.erase(mark, std::strlen("!important")) + ";";
  }
}

// The rules of one sheet; comments and @-rules left out.
void ReadSheet(std::string text, std::vector<Rule>& rules, std::vector<std::string>& unknown) {
  for (std::size_t c; (c = text.find("/*")) != std::string::npos;) {
    const std::size_t end = text.find("*/", c + 2);
    text.erase(c, end == std::string::npos ? std::string::npos : end + 2 - c);
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    std::string_view head = Trim(std::string_view(text).substr(i, open - i));
    // The block's end, nested blocks (of an @-rule) included.
    std::size_t close = open + 1;
    for (int depth = 1; close < text.size() && depth > 0; ++close) {
      if (text[close] == '{') ++depth;
      if (text[close] == '}') --depth;
    }
    // close is one past the '}', so in "a{b}" open is 1, close is 4 and the body has 4 - 1 - 2 = 1
    // character.
    const std::string body(Trim(std::string_view(text).substr(open + 1, close - open - 2)));
    i = close;
    if (!head.empty() && head[0] == '@') continue;
    while (!head.empty()) {
      // Each selector of a list becomes a rule of its own with the same body: "rect, a:hover"
      // keeps the rule for rect and reports only "a:hover".
      const std::size_t comma = head.find(',');
      const std::string_view one = Trim(head.substr(0, comma));
      head = comma == std::string_view::npos ? std::string_view() : head.substr(comma + 1);
      Selector s;
      if (Parse(one, s))
        rules.push_back({s, body, rules.size()});
      else if (std::find(unknown.begin(), unknown.end(), one) == unknown.end())
        unknown.emplace_back(one);
    }
  }
}

}  // namespace

std::vector<std::string> ApplyStyleSheets(_xmlDoc* doc) {
  std::vector<Rule> rules;
  std::vector<std::string> unknown;
  std::vector<xmlNode*> elements, todo;
  if (xmlNode* root = xmlDocGetRootElement(doc)) todo.push_back(root);
  while (!todo.empty()) {
    xmlNode* n = todo.back();
    todo.pop_back();
    elements.push_back(n);
    if (std::string_view(reinterpret_cast<const char*>(n->name)) == "style") {
      xmlChar* text = xmlNodeGetContent(n);
      if (text) ReadSheet(reinterpret_cast<const char*>(text), rules, unknown);
      xmlFree(text);
    }
    // Pushed last to first, children come off the stack in document order, and so the sheets are
    // read in that order too.
    for (xmlNode* c = n->last; c; c = c->prev)
      if (c->type == XML_ELEMENT_NODE) todo.push_back(c);
  }
  if (rules.empty()) return unknown;
  // The sort must be stable: rules of equal specificity keep their reading order, which lets the
  // later one win.
  std::stable_sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
    return a.selector.Specificity() < b.selector.Specificity();
  });
  // The cascade: the sheets' declarations, the style attribute's, the sheets'
  // important ones, the style attribute's important ones.
  for (xmlNode* n : elements) {
    std::string sheets, sheetsImportant;
    for (const Rule& r : rules)
      if (Matches(r.selector, r.selector.chain.size() - 1, n)) SplitImportant(r.declarations, sheets, sheetsImportant);
    const std::string own = Attribute(n, "style");
    // With nothing to add and no mark to drop, the attribute stays untouched and none is created.
    if (sheets.empty() && sheetsImportant.empty() && own.find("!important") == std::string::npos) continue;
    std::string ownNormal, ownImportant;
    SplitImportant(own, ownNormal, ownImportant);
    // A sheet's "fill:red; stroke:blue !important" and an own "fill:green" join to
    // "fill:red;fill:green; stroke:blue ;". The marks are gone afterwards, so a second run would
    // take important declarations for plain ones.
    const std::string style = sheets + ownNormal + sheetsImportant + ownImportant;
    xmlSetProp(n, reinterpret_cast<const xmlChar*>("style"), reinterpret_cast<const xmlChar*>(style.c_str()));
  }
  return unknown;
}
