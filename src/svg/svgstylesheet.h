#pragma once
// A document's <style> sheets applied as the cascade would have them: each
// element that a rule's selector matches gets the rule's declarations before
// its own style attribute (which so still wins over them), rules of type
// selectors first, then classes, then ids, each in the sheet's order.

#include <string>
#include <vector>

struct _xmlDoc;

// The selectors it knows: "path", ".a", "path.a", ".a.b", "#id", "*", lists of
// them ("rect, .a"). Answers the selectors of other kinds (descendants,
// attributes, pseudo-classes), whose rules are left out; @-rules are skipped.
std::vector<std::string> ApplyStyleSheets(_xmlDoc* doc);
