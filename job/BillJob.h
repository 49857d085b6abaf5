#pragma once
// The context of one formatting job: the host's services, what the job knows of its document, and
// the answers its link checks keep.

#include "files/FileExistsCache.h"
#include "files/NameSpelling.h"
#include "job/JobHost.h"
#include "job/LinkTextCache.h"
#include "job/RunLog.h"
#include "job/UncheckedWorkbooks.h"

#include <QString>

namespace tarvelo {

// What a job knows of its document and finds out about it as it reads it.
struct BillDocument {
    QString path;           // the document's full path, as the job was given it
    QString folder;         // folder of the document, ending with the separator
    QString name;           // document name without folder and extension
    bool checkOnly = false; // check the links and sheets, never rewrite the document
    bool fixLinks = false;  // fix the links whose fix is certain (LinkFix.h) as the document is rewritten
    int linksFixed = 0;     // the fixes logged for the document so far
    // The name of the workbook last reached by a link (of the document, then of the sheets
    // walked) under a budget or settlement folder: the workbook whose sheet pages are walked.
    QString linkedWorkbook;
    // Set once a workbook's sheet walk has begun.
    bool workbookWalked = false;
    // The pages the document links to outside the workbook folders, for the notes on workbooks
    // left unchecked.
    LinkedPages linkedPages;
    // Set once the document was found to hold something that keeps it from being rewritten (bytes
    // that are no character, a malformed link): it is then read to its end for the link check only.
    bool faulty = false;
    // Web links of the document and its sheets left unprobed because the settings say so.
    int webLinksSkipped = 0;
};

// What the job's link checks keep between links. Files are taken not to change while the job
// runs: no other job of this program runs beside it.
struct LinkCaches {
    // The existence tests of the job's local links.
    FileExistsCache existence;
    // The folder listings that tell how the names of local links are spelled on disk.
    NameSpellingCache spellings;
    // What the link check read from each written link; the files it names are asked anew.
    LinkTextCache linkTexts;
    // The budget and settlement folder settings as the link check last read them, and how often
    // each was found changed (from 1).
    SettingRead budgetFolderRead;
    SettingRead settlementFolderRead;
    quint64 budgetFolderGeneration = 1;
    quint64 settlementFolderGeneration = 1;
};

// Created empty for one file, gone when the job returns.
struct BillJob {
    explicit BillJob(JobHost& jobHost) : host(jobHost) {}

    JobHost& host; // the window or the command: settings, log, web probe, progress
    BillDocument document;
    LinkCaches caches;

    // A line of this job in the host's log, with what it is about; the document (and whether the
    // job only checks) is filled in.
    void Log(const LogText& text, LogFacts facts) { host.Log().Add(text, Filled(std::move(facts))); }
    void Log(const LogText& text, LogKind kind)
    {
        LogFacts facts;
        facts.kind = kind;
        Log(text, facts);
    }
    // The same for a problem, shown in red.
    void LogProblem(const LogText& text, LogFacts facts)
    {
        host.Log().AddError(text, Filled(std::move(facts)));
    }
    void LogProblem(const LogText& text, LogKind kind)
    {
        LogFacts facts;
        facts.kind = kind;
        LogProblem(text, facts);
    }
    // The same for a caution: the finding after 「注意：」.
    void LogCaution(const LogText& finding, LogFacts facts)
    {
        host.Log().AddCaution(finding, Filled(std::move(facts)));
    }
    // A problem that keeps the document from being rewritten: the first one of the document is the
    // line that says it was refused, later ones are errors of their own.
    void LogDocumentFault(const LogText& text, LogFacts facts)
    {
        facts.kind = document.faulty ? LogKind::Error : LogKind::Refused;
        document.faulty = true;
        LogProblem(text, facts);
    }

private:
    LogFacts Filled(LogFacts facts) const
    {
        facts.document = document.path;
        facts.checkOnly = document.checkOnly;
        return facts;
    }
};

} // namespace tarvelo
