#!/usr/bin/env python3
"""Checks the generated editor definitions against the compiler's own tables, read from the
sources: every keyword and every built-in name must be highlighted by both the KSyntaxHighlighting
definition and the TextMate grammar, as a whole word and in the right class.

Usage: check_editor_syntax.py SOURCE_DIR ZINTRA_XML TMLANGUAGE_JSON
"""
import json
import re
import sys
import xml.etree.ElementTree as ET


def source_names(source_dir):
    with open(f"{source_dir}/core/builtin_catalogue.h", encoding="utf-8") as f:
        builtins = re.findall(r'entry\(\d+, "(\w+)"', f.read())
    with open(f"{source_dir}/compiler/keywords.h", encoding="utf-8") as f:
        keywords = re.findall(r'\{u"(\w+)", Token::', f.read())
    return builtins, keywords


def kate_words(path):
    root = ET.parse(path).getroot()
    words = {}
    for lst in root.iter("list"):
        for item in lst.iter("item"):
            words.setdefault(item.text.strip(), []).append(lst.get("name"))
    return words


def textmate_scope(grammar, word):
    """The scope the grammar's keyword patterns give to `word` alone, or None."""
    for pattern in grammar["repository"]["keywords"]["patterns"]:
        m = re.search(pattern["match"], word)
        if m and m.group(0) == word:
            return pattern["name"]
    return None


ESCAPES = ["\\n", "\\r", "\\t", "\\\\", "\\\"", "\\'", "\\0", "\\x41", "\\XfF"]
NOT_ESCAPES = ["\\q", "\\xg1"]


def escape_problems(xml_path, grammar):
    """Both definitions must mark the lexer's escapes, and only those, as escapes."""
    kate = [r.get("String") for r in ET.parse(xml_path).getroot().iter("RegExpr")
            if r.get("attribute") == "Escape"]
    string_rule = grammar["repository"]["strings"]["patterns"][0]["patterns"][0]
    problems = []
    for name, pattern in [("zintra.xml", p) for p in kate] + [("tmLanguage", string_rule["match"])]:
        for text in ESCAPES:
            if not re.fullmatch(pattern, text):
                problems.append(f"{name}: {text} is not highlighted as an escape")
        for text in NOT_ESCAPES:
            if re.fullmatch(pattern, text):
                problems.append(f"{name}: {text} is highlighted as an escape")
    if len(kate) != 2:
        problems.append(f"zintra.xml has {len(kate)} escape rules, not 2 (strings, chars)")
    return problems


def main():
    source_dir, xml_path, json_path = sys.argv[1:4]
    builtins, keywords = source_names(source_dir)
    kate = kate_words(xml_path)
    with open(json_path, encoding="utf-8") as f:
        grammar = json.load(f)
    problems = []
    if len(builtins) != 166 or len(keywords) != 15:
        problems.append(f"read {len(builtins)} built-ins and {len(keywords)} keywords")
    for name in builtins:
        if kate.get(name) != ["builtins"]:
            problems.append(f"zintra.xml: {name} is {kate.get(name)}, not a built-in")
        if textmate_scope(grammar, name) != "support.function.builtin.zintra":
            problems.append(f"tmLanguage: {name} is {textmate_scope(grammar, name)}")
        if textmate_scope(grammar, name + "x") is not None:
            problems.append(f"tmLanguage: {name}x is highlighted as a whole word")
    for word in keywords:
        if not kate.get(word) or "builtins" in kate[word]:
            problems.append(f"zintra.xml: keyword {word} is {kate.get(word)}")
        scope = textmate_scope(grammar, word)
        if not scope or not scope.startswith(("keyword", "storage")):
            problems.append(f"tmLanguage: keyword {word} is {scope}")
    problems += escape_problems(xml_path, grammar)
    extra = set(kate) - set(builtins) - set(keywords)
    if extra:
        problems.append(f"zintra.xml lists words the compiler does not know: {sorted(extra)}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
