#include "review/ContentsStatements.h"

#include <QStringList>

namespace ContentsStatements {

QString activityDetection(int transfer)
{
    return QStringLiteral("SELECT K.DEJAVNOST D1, D.SFDJV D2 FROM KNJIZBE K, DOG D ") +
           QStringLiteral(" WHERE  K.PRENOSNOV=") + QString::number(transfer) +
           QStringLiteral(" AND K.IDMASTER=D.IDDOG(+) ");
}

QString listing(Activity activity, int transfer)
{
    const bool grouped = activity == Trading;
    QStringList s;
    s << (grouped ? QStringLiteral("SELECT MAX(K.DATUMK) DATUMK, ")
                  : QStringLiteral("SELECT K.DATUMK DATUMK, "))
      << QStringLiteral(" K.DATUMV AS DATUMV, ")
      << (grouped ? QStringLiteral(" MAX(K.DATUMZ) AS DATUMZ, ")
                  : QStringLiteral(" K.DATUMZ AS DATUMZ, "))
      << (grouped ? QStringLiteral(" MAX(K.DEJAVNOST) AS SFDJV, ")
                  : QStringLiteral(" K.DEJAVNOST AS SFDJV, "))
      << QStringLiteral(" S.OZNAKA KONTO, K.STRAN, K.VALUTA VALUTA, ")
      << (grouped ? QStringLiteral(" ROUND(SUM(ROUND(K.BZNESEK,2)),2) BZNESEK , "
                                   "ROUND(SUM(ROUND(K.DZNESEK,2)),2) DZNESEK, ")
                  : QStringLiteral(" ROUND(K.BZNESEK,2) BZNESEK , ROUND(K.DZNESEK,2) DZNESEK, "))
      << (grouped ? QStringLiteral(" ROUND(SUM(ROUND(K.BZNESEKSIT,2)),2) BZNESEKSIT , "
                                   "ROUND(SUM(ROUND(K.DZNESEKSIT,2)),2) DZNESEKSIT, ")
                  : QStringLiteral(" ROUND(K.BZNESEKSIT,2) BZNESEKSIT , "
                                   "ROUND(K.DZNESEKSIT,2) DZNESEKSIT, "))
      << (grouped ? QStringLiteral(" MAX(K.TEKST) TEXT, MAX(K.IDMASTER) IDMASTER ")
                  : QStringLiteral(" K.TEKST TEXT, K.IDMASTER IDMASTER "))
      << QStringLiteral(" FROM SIFKONT S, KNJIZBE  K, DOG  D  ")
      << QStringLiteral(" WHERE K.DATUMV>=:DATUM1  AND K.DATUMV<=:DATUM2 ")
      << QStringLiteral(" AND K.IDMASTER=D.IDDOG (+) ")
      << QStringLiteral(" AND K.PRENOSNOV=") + QString::number(transfer)
      << QStringLiteral(" AND K.KONTO=S.CTRL ");
    if (grouped)
        s << QStringLiteral(" GROUP BY  K.DATUMV, S.OZNAKA,  K.STRAN, K.VALUTA");
    s << QStringLiteral(" ORDER BY  K.DATUMV, S.OZNAKA,  K.STRAN, K.VALUTA");
    return s.join(QString());
}

} // namespace ContentsStatements
