// The state pictures of a result row and the legend that explains them.
#pragma once

#include <QIcon>
#include <QWidget>

#include <utility>
#include <vector>

#include "generator/run_observer.hpp"

namespace quirana {

// 16 x 16 pictures in the meaning of generator::FilePicture.
QIcon filePicture(generator::FilePicture picture);

// "Arquivo Gerado com Sucesso", "Arquivo Criado com Erros", "Arquivo sendo
// Preenchido", "Arquivo sem Registros", "Não Gerado", each with its picture.
QWidget* filePictureLegend(QWidget* parent = nullptr);
// A legend of other captions for the same pictures.
QWidget* pictureLegend(const std::vector<std::pair<generator::FilePicture, const char*>>& items,
                       QWidget* parent = nullptr);

}  // namespace quirana
