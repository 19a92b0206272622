// Writes the editor syntax definitions from the lexer's keyword table and the built-in catalogue:
// a KSyntaxHighlighting definition (Kate, KDevelop, Qt Creator) and a TextMate grammar (VS Code
// and the editors that read TextMate grammars). Usage: editor_syntax OUT_DIR
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "compiler/keywords.h"
#include "core/builtin_catalogue.h"

namespace {

enum class WordKind { Control, Type, Directive };

WordKind kindOf(zintra::Token token) {
    switch (token) {
        case zintra::Token::Static:
        case zintra::Token::Int:
        case zintra::Token::Char:
        case zintra::Token::FloatType:
        case zintra::Token::StringType:
            return WordKind::Type;
        case zintra::Token::Include:
        case zintra::Token::Define:
            return WordKind::Directive;
        default:
            return WordKind::Control;
    }
}

std::vector<std::string> keywords(WordKind kind) {
    std::vector<std::string> words;
    for (const zintra::Keyword& k : zintra::kKeywords)
        if (kindOf(k.token) == kind) words.emplace_back(k.word.begin(), k.word.end());
    return words;
}

std::vector<std::string> builtinNames() {
    std::vector<std::string> names;
    for (const zintra::BuiltinEntry& e : zintra::kBuiltins)
        if (!e.name.empty()) names.emplace_back(e.name);
    return names;
}

std::string xmlList(const std::string& name, const std::vector<std::string>& words) {
    std::string out = "    <list name=\"" + name + "\">\n";
    for (const std::string& w : words)
        out += "      <item>" + w + "</item>\n";
    return out + "    </list>\n";
}

// Kate's rules; the escapes and comment forms are exactly the lexer's.
std::string kateDefinition() {
    return R"~(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE language>
<!-- Generated from the compiler's keyword table and the built-in catalogue; do not edit. -->
<language name="Zintra" section="Sources" version="1" kateversion="5.0" extensions="*.zn"
          mimetype="text/x-zintra" license="MIT">
  <highlighting>
)~" + xmlList("control", keywords(WordKind::Control)) +
           xmlList("types", keywords(WordKind::Type)) +
           xmlList("directives", keywords(WordKind::Directive)) +
           xmlList("builtins", builtinNames()) + R"~(    <contexts>
      <context name="Normal" attribute="Normal Text" lineEndContext="#stay">
        <DetectSpaces/>
        <keyword attribute="Control" context="#stay" String="control"/>
        <keyword attribute="Type" context="#stay" String="types"/>
        <keyword attribute="Directive" context="#stay" String="directives"/>
        <keyword attribute="Built-in" context="#stay" String="builtins"/>
        <DetectChar attribute="Comment" context="LineComment" char="#"/>
        <Detect2Chars attribute="Comment" context="LineComment" char="/" char1="/"/>
        <Detect2Chars attribute="Comment" context="LineComment" char="/" char1="$"/>
        <Detect2Chars attribute="Comment" context="BlockComment" char="/" char1="*"
                      beginRegion="Comment"/>
        <RegExpr attribute="Number" context="#stay"
                 String="\b0[xX][0-9A-Fa-f]*|\b[0-9]+(\.[0-9]*)?([eE]-?[0-9]+)?"/>
        <DetectChar attribute="String" context="String" char="&quot;"/>
        <DetectChar attribute="Char" context="Char" char="'"/>
        <DetectChar attribute="Symbol" context="#stay" char="{" beginRegion="Brace"/>
        <DetectChar attribute="Symbol" context="#stay" char="}" endRegion="Brace"/>
        <AnyChar attribute="Symbol" context="#stay" String="()[];,+-*/%=!&lt;&gt;&amp;|"/>
        <DetectIdentifier/>
      </context>
      <context name="String" attribute="String" lineEndContext="#stay">
        <RegExpr attribute="Escape" context="#stay"
                 String="\\([tnr0\\&quot;']|[xX][0-9A-Fa-f]{2})"/>
        <RegExpr attribute="Error" context="#stay" String="\\."/>
        <DetectChar attribute="String" context="#pop" char="&quot;"/>
      </context>
      <context name="Char" attribute="Char" lineEndContext="#stay">
        <RegExpr attribute="Escape" context="#stay"
                 String="\\([tnr0\\&quot;']|[xX][0-9A-Fa-f]{2})"/>
        <RegExpr attribute="Error" context="#stay" String="\\."/>
        <DetectChar attribute="Char" context="#pop" char="'"/>
      </context>
      <context name="LineComment" attribute="Comment" lineEndContext="#pop"/>
      <context name="BlockComment" attribute="Comment" lineEndContext="#stay">
        <Detect2Chars attribute="Comment" context="#pop" char="*" char1="/" endRegion="Comment"/>
      </context>
    </contexts>
    <itemDatas>
      <itemData name="Normal Text" defStyleNum="dsNormal"/>
      <itemData name="Control" defStyleNum="dsControlFlow"/>
      <itemData name="Type" defStyleNum="dsDataType"/>
      <itemData name="Directive" defStyleNum="dsPreprocessor"/>
      <itemData name="Built-in" defStyleNum="dsBuiltIn"/>
      <itemData name="Comment" defStyleNum="dsComment"/>
      <itemData name="Number" defStyleNum="dsDecVal"/>
      <itemData name="String" defStyleNum="dsString"/>
      <itemData name="Char" defStyleNum="dsChar"/>
      <itemData name="Escape" defStyleNum="dsSpecialChar"/>
      <itemData name="Error" defStyleNum="dsError"/>
      <itemData name="Symbol" defStyleNum="dsOperator"/>
    </itemDatas>
  </highlighting>
  <general>
    <comments>
      <comment name="singleLine" start="//"/>
      <comment name="multiLine" start="/*" end="*/" region="Comment"/>
    </comments>
    <keywords casesensitive="1"/>
  </general>
</language>
)~";
}

std::string alternation(const std::vector<std::string>& words) {
    std::string out = "\\\\b(";
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? "|" : "") + words[i];
    return out + ")\\\\b";
}

std::string textMateWords(const std::string& scope, const std::vector<std::string>& words) {
    return "{ \"name\": \"" + scope + ".zintra\", \"match\": \"" + alternation(words) + "\" }";
}

std::string textMateGrammar() {
    const std::string escapes =
        R"~({ "name": "constant.character.escape.zintra",
          "match": "\\\\([tnr0\\\\\"']|[xX][0-9A-Fa-f]{2})" },
        { "name": "invalid.illegal.unknown-escape.zintra", "match": "\\\\." })~";
    return R"~({
  "comment": "Generated from the compiler's keyword table and the built-in catalogue; do not edit.",
  "name": "Zintra",
  "scopeName": "source.zintra",
  "fileTypes": ["zn"],
  "patterns": [
    { "include": "#comments" },
    { "include": "#strings" },
    { "include": "#numbers" },
    { "include": "#keywords" }
  ],
  "repository": {
    "comments": {
      "patterns": [
        { "name": "comment.line.number-sign.zintra", "match": "#.*$" },
        { "name": "comment.line.double-slash.zintra", "match": "//.*$" },
        { "name": "comment.line.slash-dollar.zintra", "match": "/\\$.*$" },
        { "name": "comment.block.zintra", "begin": "/\\*", "end": "\\*/" }
      ]
    },
    "strings": {
      "patterns": [
        { "name": "string.quoted.double.zintra", "begin": "\"", "end": "\"", "patterns": [
        )~" +
           escapes + R"~( ] },
        { "name": "string.quoted.single.zintra", "begin": "'", "end": "'", "patterns": [
        )~" +
           escapes + R"~( ] }
      ]
    },
    "numbers": {
      "patterns": [
        { "name": "constant.numeric.hex.zintra", "match": "\\b0[xX][0-9A-Fa-f]*" },
        { "name": "constant.numeric.zintra", "match": "\\b[0-9]+(\\.[0-9]*)?([eE]-?[0-9]+)?" }
      ]
    },
    "keywords": {
      "patterns": [
        )~" +
           textMateWords("keyword.control", keywords(WordKind::Control)) + R"~(,
        )~" +
           textMateWords("storage.type", keywords(WordKind::Type)) + R"~(,
        )~" +
           textMateWords("keyword.control.directive", keywords(WordKind::Directive)) + R"~(,
        )~" +
           textMateWords("support.function.builtin", builtinNames()) + R"~(
      ]
    }
  }
}
)~";
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (out) return true;
    std::cerr << "editor_syntax: cannot write " << path << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: editor_syntax OUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = writeFile(dir + "/zintra.xml", kateDefinition()) &&
                    writeFile(dir + "/zintra.tmLanguage.json", textMateGrammar());
    return ok ? 0 : 1;
}
