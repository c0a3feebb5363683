<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the Linux window; the Japanese texts are the source. Built into
     chimora_en.qm by lrelease (app/linux/CMakeLists.txt). -->
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>MainMenu</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>機能</source>
        <translation>Signals</translation>
    </message>
    <message>
        <source>時報前メロディ</source>
        <translation>Melody Before the Hour</translation>
    </message>
    <message>
        <source>時報0分</source>
        <translation>Hour Signal</translation>
    </message>
    <message>
        <source>時報30分</source>
        <translation>Half-Hour Chime</translation>
    </message>
    <message>
        <source>時報15分・45分</source>
        <translation>Quarter Chimes (:15 and :45)</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>音量+3db</source>
        <translation>Volume +3 dB</translation>
    </message>
    <message>
        <source>音量0db</source>
        <translation>Volume 0 dB</translation>
    </message>
    <message>
        <source>音量-3db</source>
        <translation>Volume -3 dB</translation>
    </message>
    <message>
        <source>音量-6db</source>
        <translation>Volume -6 dB</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A) ...</source>
        <translation>&amp;About CHIMORA...</translation>
    </message>
    <message>
        <source>デバイス再取得</source>
        <translation>Reacquire Sound Device</translation>
    </message>
    <message>
        <source>曲の視聴（ランダム）</source>
        <translation>Play a Random Song</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About CHIMORA</translation>
    </message>
    <message>
        <source>CHIMORA Version 1.9</source>
        <translation>CHIMORA Version 1.9</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>注意</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>内部では演奏中になってるみたいです。</source>
        <translation>Something still seems to be playing.</translation>
    </message>
    <message>
        <source>デバイスを取得し直します。</source>
        <translation>The sound device will be reacquired.</translation>
    </message>
    <message>
        <source>デバイスを取得し直しました。</source>
        <translation>The sound device has been reacquired.</translation>
    </message>
</context>
<context>
    <name>SettingsMenu</name>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>静かな時間(&amp;Q)...</source>
        <translation>&amp;Quiet Hours...</translation>
    </message>
    <message>
        <source>ログイン時に起動(&amp;L)</source>
        <translation>Start at &amp;Login</translation>
    </message>
    <message>
        <source>静かな時間</source>
        <translation>Quiet Hours</translation>
    </message>
    <message>
        <source>この間は時報とメロディを鳴らしません。
曲の視聴（ランダム）は鳴ります。</source>
        <translation>No chimes or melodies sound in these hours.
A random song you ask for still plays.</translation>
    </message>
    <message>
        <source>静かな時間を使う</source>
        <translation>Use quiet hours</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>From</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Until</translation>
    </message>
    <message>
        <source>時</source>
        <translation>:00</translation>
    </message>
    <message>
        <source>開始と終了を別の時刻にしてください。</source>
        <translation>Choose different start and end hours.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ログイン時に起動する設定を変えられませんでした。
%1</source>
        <translation>Could not change whether the clock starts at login.
%1</translation>
    </message>
</context>
<context>
    <name>StatusNotes</name>
    <message>
        <source>音が出ていません（デバイス待ち）</source>
        <translation>No sound (waiting for the device)</translation>
    </message>
    <message>
        <source>時計同期済み</source>
        <translation>Clock synchronised</translation>
    </message>
    <message>
        <source>時計未同期</source>
        <translation>Clock not synchronised</translation>
    </message>
    <message>
        <source>時計同期不明</source>
        <translation>Clock synchronisation unknown</translation>
    </message>
</context>
</TS>
