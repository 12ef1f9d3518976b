/*
 * Opens the image as a data set, dumps it into the text file and closes it on return; false when
 * opening or dumping fails.
 */
#include "datasetdump.h"

#include "contracts/morvel32.h"

#include <QFile>
#include <memory>

namespace tavion {

bool dumpDataSet(const QString& imagePath, const QString& textPath) {
    const std::unique_ptr<DCT_Node, decltype(&dcCloseDataSet)> root(
        dcOpenDataSetFile(QFile::encodeName(imagePath).constData(), dcOpenEverything),
        &dcCloseDataSet);
    return root && root->Dump(QFile::encodeName(textPath).constData()) != 0;
}

} // namespace tavion
