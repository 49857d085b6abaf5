// Drop intake: the items of one drop in order, and the recursive folder walk.
//
// The walk lists each folder in the order the file system hands out its entries (nothing is
// sorted, hidden entries included) and goes depth first. Links to folders are followed, but a
// folder that is already being walked further up is never entered again, so a link that leads
// back into the tree cannot make the walk loop. Folders are told apart by identity (device and
// inode; volume and file index on Windows), not by their path text.

#include "intake/DropIntake.h"

#include "files/PathUtils.h"
#include "intake/FolderListing.h"
#include "job/BillJob.h"
#include "job/FormatBillDocument.h"
#include "web/WebProbe.h"

#include <exception>
#include <memory>
#include <vector>

namespace tarvelo {

namespace {

// The folders being walked, from the dropped one down to the current one.
using WalkAncestry = std::vector<FolderIdentity>;

void Walk(JobHost& host, const QString& dirName, WalkAncestry& ancestry)
{
    FolderIdentity identity;
    if (!IdentityOf(dirName, identity))
        return;
    for (const FolderIdentity& above : ancestry) {
        if (above == identity)
            return; // a link back into the folders being walked
    }
    ancestry.push_back(identity);

    // Any error of this level (listing, a path, a job that lets an error out) ends the walk of
    // this folder without a trace; the level above goes on with its next entry.
    try {
        FolderListing listing(dirName);
        if (listing.opened()) {
            QString name;
            bool isFolder = false;
            while (listing.Next(dirName, name, isFolder)) {
                if (name == u"." || name == u"..")
                    continue;
                const QString path = JoinPath(dirName, name);
                if (isFolder)
                    Walk(host, path, ancestry);
                else
                    FormatBillDocument(host, path, false);
            }
        }
    } catch (const std::exception&) {
    }

    ancestry.pop_back();
}

} // namespace

// A drop (and a walk started on its own) is one scope in which web verdicts may be reused.
void ReceiveDropFiles(JobHost& host, const QStringList& paths)
{
    const DropScope scope(host.Probe());
    const bool lone = paths.size() == 1;
    for (const QString& fileName : paths) {
        if (DirectoryExists(fileName))
            DirectorySearch(host, fileName);
        else
            FormatBillDocument(host, fileName, lone);
    }
}

void DirectorySearch(JobHost& host, const QString& dirName)
{
    const DropScope scope(host.Probe());
    WalkAncestry ancestry;
    Walk(host, dirName, ancestry);
}

} // namespace tarvelo
