// Recipes: loading a recipe's values into its tags through the checked write,
// and saving the current values back, into recipes.json for persistent ones.

#include "Engine.h"

#include <palisade/shell/PackModelFiles.h>
#include <palisade/shell/RuntimeLog.h>

namespace Hmi {

bool Engine::loadRecipe(const QString &id, QString *error)
{
    if (!onEngineThread("Engine::loadRecipe"))
        return false;
    const RecipeDef *recipe = m_pack.findRecipe(id);
    if (!recipe) {
        if (error)
            *error = QStringLiteral("recipe not found");
        return false;
    }
    const RecipeDef copy = *recipe;
    for (const RecipeParam &param : copy.params) {
        if (param.var.isEmpty())
            continue;
        m_recipeWrite = true;
        if (!validatedWrite(param.var, param.value)) {
            if (error)
                *error = m_lastWriteError.isEmpty() ? QStringLiteral("write failed") : m_lastWriteError;
            return false;
        }
    }
    m_pack.currentRecipeId = copy.id;
    emit recipesChanged();
    logInfo(QStringLiteral("recipe load %1").arg(copy.id));
    audit(QStringLiteral("recipe_load"), copy.id, QString());
    return true;
}

bool Engine::saveRecipe(const QString &id, QString *error)
{
    if (!onEngineThread("Engine::saveRecipe"))
        return false;
    const RecipeDef *found = m_pack.findRecipe(id);
    if (!found) {
        if (error)
            *error = QStringLiteral("recipe not found");
        return false;
    }
    RecipeDef &recipe = const_cast<RecipeDef &>(*found);
    const QVector<RecipeParam> savedParams = recipe.params;
    const QString savedCurrent = m_pack.currentRecipeId;
    // What a password input holds is kept in no file, as the audit and the trends keep none of it.
    QStringList secret;
    for (RecipeParam &param : recipe.params) {
        if (param.var.isEmpty())
            continue;
        if (passwordTags().contains(param.var))
            secret.append(param.var);
        else
            param.value = readTag(param.var).value;
    }
    if (!secret.isEmpty())
        logInfo(QStringLiteral("recipe save %1: %2 left as it was, a password input's value is not stored")
                    .arg(recipe.id, secret.join(QStringLiteral(", "))));
    m_pack.currentRecipeId = recipe.id;
    QString writeError;
    if (recipe.persist && !writeRecipes(m_pack, &writeError)) {
        // What is not on disk is not kept either: a later load, like a restart, gives the values on disk.
        recipe.params = savedParams;
        m_pack.currentRecipeId = savedCurrent;
        logWarn(QStringLiteral("recipe save %1 failed: %2").arg(recipe.id, writeError));
        if (error)
            *error = writeError;
        emit recipeNotSaved(recipe.id, writeError);
        return false;
    }
    emit recipesChanged();
    logInfo(QStringLiteral("recipe save %1").arg(recipe.id));
    audit(QStringLiteral("recipe_save"), recipe.id, QString());
    return true;
}

} // namespace Hmi
