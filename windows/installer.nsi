; The per-user installer of the Windows build: needs no administrator rights, puts the program
; in %LOCALAPPDATA%\Programs\ktpon5, adds a Start menu entry and an uninstaller listed under the
; user's installed programs, and offers the program under "Open with" for .txt, .htm and .html
; without taking any extension's default program. Built by scripts/windows:
;
;   makensis -INPUTCHARSET UTF8 -DBUILD=<build>/app/installer.nsh -DFILES=<files.nsh>
;            -DOUTFILE=<setup.exe> windows/installer.nsi
;
; BUILD defines what the build knows: VERSION, COPYRIGHT and the program's ICON. FILES defines
; the macros InstallFiles and RemoveFiles: each file of the packed folder, put in place and taken
; away again by name, so that the uninstaller never removes what it did not put there.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include "${BUILD}"
!include "${FILES}"

!define PRODUCT "ことぽん"
!define EXE "ktpon5.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ktpon5"
!define CLASSES "Software\Classes"
; The program itself, for "Open with", and a file type of its own that the extensions list
; among their other programs; neither is any extension's default.
!define APPLICATION_KEY "${CLASSES}\Applications\${EXE}"
!define PROGID "ktpon5.document"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\ktpon5"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} ${VERSION} を、このユーザーのために次のフォルダーに\
    インストールします。管理者の権限は要りません。$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\n\
    スタート メニューに登録し、.txt、.htm、.html のファイルの「プログラムから開く」で選べる\
    ようにします。ファイルをふだん開くプログラムは変えません。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"
; The face of a Japanese Windows' own dialogs since Windows 7, in place of the older one that the
; language file names.
SetFont /LANG=${LANG_JAPANESE} "Meiryo UI" 9

; Adds the program to the "Open with" list of one extension, leaving the extension's default.
!macro OfferFor extension
    WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${extension}" ""
    WriteRegStr HKCU "${CLASSES}\${extension}\OpenWithList\${EXE}" "" ""
    WriteRegStr HKCU "${CLASSES}\${extension}\OpenWithProgids" "${PROGID}" ""
!macroend

; Takes the program out of that list again, and the extension's keys with it where nothing else
; is left in them.
!macro WithdrawFrom extension
    DeleteRegKey HKCU "${CLASSES}\${extension}\OpenWithList\${EXE}"
    DeleteRegValue HKCU "${CLASSES}\${extension}\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${extension}\OpenWithList"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${extension}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "${CLASSES}\${extension}"
!macroend

; SHCNE_ASSOCCHANGED: Explorer reads the changed file types again.
!macro TellExplorerOfTheFileTypes
    System::Call "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"
!macroend

Section
    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    SetOutPath "$INSTDIR" ; the folder the shortcut starts the program in
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}"

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

    WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${PRODUCT} の文書"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
    !insertmacro OfferFor ".txt"
    !insertmacro OfferFor ".htm"
    !insertmacro OfferFor ".html"
    !insertmacro TellExplorerOfTheFileTypes
SectionEnd

Section "Uninstall"
    !insertmacro WithdrawFrom ".txt"
    !insertmacro WithdrawFrom ".htm"
    !insertmacro WithdrawFrom ".html"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegKey HKCU "${APPLICATION_KEY}"
    !insertmacro TellExplorerOfTheFileTypes
    Delete "${SHORTCUT}"

    !insertmacro RemoveFiles
    ; What the program writes beside itself, since this folder takes files: its settings, and
    ; its list of recent files with the lock that a copy ended while writing it leaves.
    Delete "$INSTDIR\ktpon.ini"
    Delete "$INSTDIR\ktpon-recent.txt"
    Delete "$INSTDIR\ktpon-recent.txt.lock"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ; The folder of per-user programs too, when nothing else is in it.
    RMDir "$LOCALAPPDATA\Programs"
    ; The state folder goes only when it is empty: a recovery copy in it holds text that was
    ; never saved.
    RMDir "$LOCALAPPDATA\ktpon5"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The keys above them, where the installer had to make them.
    DeleteRegKey /ifempty HKCU "${CLASSES}\Applications"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
