/*
 * Builds the benchmark's language definitions from scratch in memory. Each factory allocates a new
 * shared Lang, sets its comment, string, operator and mode fields, and fills its word and line
 * style tables through Words. The markup definition embeds a second definition built by
 * ScriptLang, so every call creates its own pair.
 */
#include "BenchLangs.h"

namespace orlix::bench {

namespace {
// Gives each listed word the same style through operator[]. A word listed twice, or already
// present, keeps the last style given.
void Words(Lang& lang, Style style, std::initializer_list<const wchar_t*> words)
{
    for (const wchar_t* w : words) lang.WordStyles[w] = style;
}
}

LangPtr BraceLang()
{
    // Each call returns a new definition, so a caller that changes its copy leaves the others
    // alone.
    auto lang = std::make_shared<Lang>();
    lang->Name = L"C";
    lang->LineComment = {L"//"};
    lang->BlockCommentStarts = {L"/*"};
    lang->BlockCommentEnds = {L"*/"};
    lang->String = L"\"";
    lang->Char = L"'";
    lang->Escape = L'\\';
    lang->Operators = L"+-*/%=<>!&|^~?:";
    lang->Preprocessor = L"#";
    lang->HexPrefix = {L"0x"};
    lang->BeautifyStyle = BeautifyBraces;
    // The words match the identifiers and keywords that Generators.cpp writes into brace source,
    // such as static, if, for, return, size_t, printf and char.
    Words(*lang, Style::Keyword, {L"if", L"else", L"for", L"while", L"return", L"switch", L"case", L"break",
                                  L"continue", L"static", L"const", L"struct", L"typedef", L"sizeof"});
    Words(*lang, Style::Type, {L"int", L"char", L"void", L"long", L"unsigned", L"double", L"size_t"});
    Words(*lang, Style::Constant, {L"NULL", L"true", L"false"});
    Words(*lang, Style::Builtin, {L"printf", L"malloc", L"free", L"memcpy"});
    return lang;
}

LangPtr JsonLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"JSON";
    lang->String = L"\"";
    lang->Escape = L'\\';
    lang->Operators = L":";
    // JSON has no comments or keywords beyond the three constants; the string, escape and colon
    // are all its tokenizer is given.
    lang->Keys = 1;
    lang->Functions = false;
    lang->BeautifyStyle = BeautifyJson;
    Words(*lang, Style::Constant, {L"true", L"false", L"null"});
    return lang;
}

LangPtr ScriptLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Script";
    lang->LineComment = {L"//"};
    lang->BlockCommentStarts = {L"/*"};
    lang->BlockCommentEnds = {L"*/"};
    lang->MultilineStringStarts = {L"`"};
    lang->MultilineStringEnds = {L"`"};
    lang->String = L"\"'";
    lang->Escape = L'\\';
    lang->RegexLiterals = true;
    lang->Operators = L"+-*/%=<>!&|^~?:";
    lang->BeautifyStyle = BeautifyBraces;
    Words(*lang, Style::Keyword, {L"var", L"let", L"const", L"function", L"return", L"if", L"else", L"for"});
    return lang;
}

LangPtr MarkupLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Markup";
    lang->Mode = ModeMarkup;
    lang->BeautifyStyle = BeautifyXml;
    // The tag script is mapped to the name Script, the same Name that ScriptLang sets on the one
    // embedded definition listed below.
    lang->EmbedTag = {{L"script", L"Script"}};
    lang->EmbeddedLangs = {ScriptLang()};
    for (const wchar_t* v : {L"br", L"img", L"hr", L"input", L"meta", L"link"}) lang->VoidElements.insert(v);
    for (const wchar_t* r : {L"script", L"style", L"pre", L"textarea"}) lang->RawElements.insert(r);
    return lang;
}

LangPtr LogLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Log";
    lang->CaseSensitive = false;
    lang->Functions = false;
    lang->String = L"\"";
    // The generated log writes its levels in capitals, such as ERROR and WARN, while these keys
    // are lower case; CaseSensitive is turned off above.
    lang->LineStyles[L"error"] = Style::Removed;
    lang->LineStyles[L"warn"] = Style::Changed;
    lang->LineStyles[L"warning"] = Style::Changed;
    lang->LineStyles[L"info"] = Style::Text;
    lang->LineStyles[L"debug"] = Style::Comment;
    return lang;
}

LangPtr MarkdownLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"Markdown";
    lang->Mode = ModeMarkdown;
    return lang;
}

LangPtr CsvLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Name = L"CSV";
    lang->Mode = ModeCsv;
    return lang;
}

} // namespace orlix::bench
