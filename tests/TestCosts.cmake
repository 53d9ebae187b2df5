# Rough seconds under the sanitizers of the longest tests. A fresh build folder has no timings of its own, so
# without these ctest starts them in declaration order and the last one runs alone at the end of the stage.
# A name that no longer exists is ignored.
set_tests_properties(
    Baker.BadSourceGivesOneLineNamingFileAndField
    LevelContent.EveryLevelAndVariantLoadsCleanlyAndEndsItsLossInLoseGameInit
    PROPERTIES COST 15)
set_tests_properties(
    Window.EscapeClosesTheRatePopupOverTheWinPopupAndNothingMore
    Window.EscapeClosesTheShopAndTheLevelListAndDoesNothingInALevel
    IntroScene.AChaptersFirstLevelWalksItsCharactersHomeThenBecomesPlayable
    AutoplayBaked.WinsEveryBakedVariant
    PoseOrder.TwoCharactersOfOneLevelDrawTheirOwnOrders
    LevelEnding.EachEndingLevelShowsItsEndingObjectBeforeTheWinScreen
    PROPERTIES COST 5)
