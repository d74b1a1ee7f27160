// The choice of a language for a file (file name, extension, "#!" line) and of a colour
// scheme, over a registry filled by hand and emptied again at the end of each test.
#include "defs/DefinitionRegistry.h"
#include "defs/LangChoice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orlix {
namespace {

std::shared_ptr<Lang> MakeLang(const wchar_t* name, int priority, std::vector<std::wstring> shebang = {})
{
    auto lang = std::make_shared<Lang>();
    lang->Name = name;
    lang->Priority = priority;
    lang->Shebang = std::move(shebang);
    return lang;
}

// Installs a registry for one test and leaves an empty one behind.
class RegistryScope {
public:
    explicit RegistryScope(DefinitionRegistry&& content) { GetRegistry().ReplaceWith(std::move(content)); }
    ~RegistryScope() { GetRegistry().ReplaceWith(DefinitionRegistry()); }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
};

TEST(FindLangForFile, NameExtensionAndInterpreter)
{
    const auto make = MakeLang(L"Make", 0);
    const auto python = MakeLang(L"Python", 0, {L"python", L"python3"});
    const auto shell = MakeLang(L"Shell", 0, {L"sh", L"bash"});
    const auto gz = MakeLang(L"Gzip", 0);
    const auto dotted = MakeLang(L"Dotted", 0);
    const auto perlLow = MakeLang(L"Perl A", 0, {L"perl"});
    const auto perlHigh = MakeLang(L"Perl B", 0, {L"perl"});
    const auto node = MakeLang(L"Node", 5, {L"node"});
    const auto nodeLow = MakeLang(L"Node Z", 1, {L"node"});
    DefinitionRegistry r;
    r.Langs = {dotted, make, node, nodeLow, perlLow, perlHigh, python, shell, gz};  // name order
    r.LangsByFileName = {{L"makefile", make}, {L"archive.tar.gz", dotted}};
    r.LangsByExtension = {{L"py", python}, {L"gz", gz}, {L"bashrc", shell}, {L"mk", make}};
    RegistryScope scope(std::move(r));

    struct Case {
        const wchar_t* path;
        const wchar_t* firstLine;
        std::shared_ptr<Lang> expected;
    };
    const Case cases[] = {
        {L"C:\\src\\Makefile", L"", make},
        {L"C:/src/MAKEFILE.py", L"", python},                    // no file-name entry: extension
        {L"C:\\src\\makefile", L"#!/usr/bin/python", make},      // the name wins over the first line
        {L"C:\\src\\Module.PY", L"", python},
        {L"C:\\src\\archive.tar.gz", L"", dotted},               // whole name first
        {L"C:\\src\\other.tar.gz", L"", gz},                     // extension after the last dot
        {L"C:\\home\\.bashrc", L"", shell},                      // a leading dot starts the extension
        {L"C:\\src\\trailing.", L"#!/bin/sh", shell},            // empty extension, then the first line
        {L"C:\\bin\\tool", L"#!/usr/bin/env python3", python},
        {L"C:\\bin\\tool", L"#!/usr/bin/env -S python3 -u", python},
        {L"C:\\bin\\tool", L"#!/bin/sh -e", shell},
        {L"C:\\bin\\tool", L"#! /bin/BASH", shell},
        {L"C:\\bin\\tool", L"#!python", python},
        {L"C:\\bin\\tool", L"#!/usr/bin/ -x sh", shell},          // an empty program name is skipped
        {L"C:\\bin\\tool", L"#!env -a -b sh", nullptr},            // only three words are looked at
        {L"C:\\bin\\tool", L"#!/usr/bin/ruby", nullptr},           // the interpreter found is unknown
        {L"C:\\bin\\tool", L"#!/usr/bin/ruby sh", nullptr},        // the search stops at the first one
        {L"C:\\bin\\tool", L"#!", nullptr},
        {L"C:\\bin\\tool", L"# !/bin/sh", nullptr},
        {L"C:\\bin\\tool", L"#!/usr/bin/perl", perlHigh},          // equal priority: later in name order
        {L"C:\\bin\\tool", L"#!/usr/bin/env node", node},          // higher priority, earlier in order
        {L"C:\\src\\notes.txt", L"plain", nullptr},
        {L"", L"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(FindLangForFile(c.path, c.firstLine), c.expected) << c.path << " " << c.firstLine;
}

TEST(FindScheme, ByNameAndDarknessWithFallbacks)
{
    auto scheme = [](const wchar_t* name, bool dark) {
        auto s = NewScheme();
        s->Name = name;
        s->Dark = dark;
        return SchemePtr(s);
    };
    const auto lightA = scheme(L"Paper", false), darkA = scheme(L"Night", true), lightB = scheme(L"Solar Light", false),
               darkB = scheme(L"Paper", true);
    {
        DefinitionRegistry r;
        r.Schemes = {lightA, darkA, lightB, darkB};
        RegistryScope scope(std::move(r));
        EXPECT_EQ(FindScheme(L"solar LIGHT", false), lightB);
        EXPECT_EQ(FindScheme(L"Paper", true), darkB);
        EXPECT_EQ(FindScheme(L"Paper", false), lightA);
        EXPECT_EQ(FindScheme(L"Night", false), lightA);  // only the other darkness has it
        EXPECT_EQ(FindScheme(L"", true), darkA);
    }
    {
        DefinitionRegistry r;
        r.Schemes = {lightA};
        RegistryScope scope(std::move(r));
        EXPECT_EQ(FindScheme(L"Paper", true), BuiltinScheme(true));
        EXPECT_EQ(FindScheme(L"Night", false), lightA);
    }
    EXPECT_EQ(FindScheme(L"Anything", false), BuiltinScheme(false));
}

} // namespace
} // namespace orlix
