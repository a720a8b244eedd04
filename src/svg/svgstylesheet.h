#pragma once
// A document's <style> sheets applied as the cascade would have them: each
// element that a rule's selector matches gets the rule's declarations before
// its own style attribute (which so still wins over them), rules of lower
// specificity first, each in the sheet's order; declarations marked
// "!important" after the style attribute's, its own important ones last.

#include <string>
#include <vector>

struct _xmlDoc;

// The selectors it knows: "path", ".a", "path.a", ".a.b", "#id", "*", these
// as descendants and children of each other ("g .a", "#layer > path"), lists of
// them ("rect, .a"). Answers the selectors of other kinds (attributes,
// pseudo-classes, siblings), whose rules are left out; @-rules are skipped.
std::vector<std::string> ApplyStyleSheets(_xmlDoc* doc);
