#pragma once
// The benchmark's own language definitions, built in memory so that the benchmark measures the
// engine alone.

#include "defs/Lang.h"

namespace orlix::bench {

LangPtr BraceLang();     // a C-like brace language
LangPtr JsonLang();
LangPtr ScriptLang();    // JavaScript-like, embedded in markup
LangPtr MarkupLang();    // XML/HTML-like, with script embedded
LangPtr LogLang();       // [Lines] rules for log levels
LangPtr MarkdownLang();
LangPtr CsvLang();

} // namespace orlix::bench
